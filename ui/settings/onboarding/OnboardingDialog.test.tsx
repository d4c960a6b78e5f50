// @vitest-environment jsdom
import { act } from "react";
import { buttonByText, click, find, renderInto, type Rendered } from "../../editor/view/panels/panelTestDom";
import { initI18n } from "../../i18n";
import { createSettingsKit, storedRecord, type SettingsKit } from "../dialog/dialogTestKit";
import { OnboardingDialog } from "./OnboardingDialog";

let view: Rendered;
let completed: number;

beforeAll(async () => {
  await initI18n("en");
});
afterEach(() => view.unmount());

async function settle(): Promise<void> {
  for (let i = 0; i < 5; i += 1) await act(async () => undefined);
}

async function showOnboarding(autostartAvailable = true): Promise<SettingsKit> {
  const kit = createSettingsKit();
  completed = 0;
  view = renderInto(
    <OnboardingDialog store={kit.store} open onComplete={() => (completed += 1)} isSettingsStored={kit.isStored} autostartAvailable={autostartAvailable} />,
  );
  await settle();
  return kit;
}

const dots = () => [...view.container.querySelectorAll(".onboardingStepDot")].map((dot) => dot.className.replace("onboardingStepDot", "").trim());
const footer = () => [...view.container.querySelectorAll(".onboardingFooter button")].map((button) => button.textContent);

describe("onboarding", () => {
  it("walks three steps with dots and Back / Next / Finish, and Finish stores the first record", async () => {
    const kit = await showOnboarding();
    expect(find(view.container, ".onboardingModal").className).toBe("settingsModal onboardingModal");
    expect(dots()).toEqual(["onboardingStepDotActive", "", ""]);
    expect(footer()).toEqual(["Skip", "Next"]);
    expect(find(view.container, ".onboardingText").textContent).toBe(
      "Quillframe lives in the background. Press Print Screen (also Ctrl/⌘+Shift+4) to take a screenshot.",
    );

    click(buttonByText(view.container, "Next"));
    expect(dots()).toEqual(["onboardingStepDotDone", "onboardingStepDotActive", ""]);
    expect(find(view.container, ".onboardingStepDots").getAttribute("aria-label")).toBe("Step 2 of 3");
    expect(footer()).toEqual(["Skip", "Back", "Next"]);
    click(buttonByText(view.container, "Back"));
    expect(dots()).toEqual(["onboardingStepDotActive", "", ""]);
    click(buttonByText(view.container, "Next"));
    click(buttonByText(view.container, "Next"));
    expect(footer()).toEqual(["Skip", "Back", "Finish"]);
    expect(view.container.textContent).toContain("Left-click the tray icon to show the main window.");

    expect(kit.isStored()).toBe(false);
    click(buttonByText(view.container, "Finish"));
    await settle();
    expect(completed).toBe(1);
    expect(storedRecord(kit)).toMatchObject({ captureHotkey: "CommandOrControl+Shift+4", delayMs: 3000 });
  });

  it("stays open when the first record cannot be stored, and completes once it can", async () => {
    const kit = await showOnboarding();
    kit.settingsStorage.refuse = true;
    click(buttonByText(view.container, "Skip"));
    await settle();
    expect(completed).toBe(0);
    expect(kit.store.getState().statusMessage?.key).toContain("QuotaExceededError");
    expect(view.container.querySelector(".onboardingModal")).not.toBeNull();

    kit.settingsStorage.refuse = false;
    click(buttonByText(view.container, "Skip"));
    await settle();
    expect(completed).toBe(1);
  });

  it("changes the Print Screen hint with its switch and offers autostart only where it is available", async () => {
    const kit = await showOnboarding(false);
    click(find(view.container, "[role=switch]"));
    await settle();
    expect(kit.store.getState().settings.overwritePrintScreen).toBe(false);
    expect(view.container.textContent).toContain("Print Screen stays with your system. To auto-open OS screenshots");
    expect(find(view.container, ".onboardingText").textContent).toContain("Press Ctrl/⌘+Shift+4 to take a screenshot.");

    click(buttonByText(view.container, "Next"));
    expect(view.container.querySelector("[role=switch]")).toBeNull();
    expect(view.container.textContent).toContain("Autostart is only available in the desktop app.");
  });
});
