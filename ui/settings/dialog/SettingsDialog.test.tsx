// @vitest-environment jsdom
import { act } from "react";
import { buttonByText, changeValue, click, find, pressKey, renderInto, type Rendered } from "../../editor/view/panels/panelTestDom";
import { initI18n } from "../../i18n";
import { createSettingsKit, storedRecord, type SettingsKit } from "./dialogTestKit";
import { SettingsDialog } from "./SettingsDialog";
import type { AppSettings } from "../settingsModel";

let view: Rendered;
let closed: number;

beforeAll(async () => {
  await initI18n("en");
});
afterEach(() => view.unmount());

async function openDialog(initial: Partial<AppSettings> = {}): Promise<SettingsKit> {
  const kit = createSettingsKit(initial);
  closed = 0;
  view = renderInto(<SettingsDialog store={kit.store} open onClose={() => (closed += 1)} />);
  await settle();
  return kit;
}

/** Lets queued settings updates and the effects they cause finish. */
async function settle(): Promise<void> {
  for (let i = 0; i < 5; i += 1) await act(async () => undefined);
}

const tab = (label: string) => click(buttonByText(view.container, label));
const toggle = (label: string) => {
  const found = [...view.container.querySelectorAll<HTMLButtonElement>("[role=switch]")].find((element) => element.textContent?.startsWith(label));
  if (found === undefined) throw new Error(`no switch "${label}"`);
  return found;
};
const selectNamed = (name: string) => find<HTMLSelectElement>(view.container, `select[aria-label="${name}"]`);
const inputWithPlaceholder = (placeholder: string) => find<HTMLInputElement>(view.container, `input[placeholder="${placeholder}"]`);

function keyDown(key: string, held: Partial<KeyboardEventInit> = {}, target: EventTarget = document.activeElement ?? document.body): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...held });
  act(() => {
    target.dispatchEvent(event);
  });
  return event;
}

describe("settings dialog", () => {
  it("offers the five tabs in order and closes by button, backdrop and Escape", async () => {
    await openDialog();
    const tabs = [...view.container.querySelectorAll(".settingsTabButton")].map((element) => element.textContent);
    expect(tabs).toEqual(["General", "Presets", "Upload", "Redaction", "AI Provider"]);
    expect(find(view.container, ".settingsModal").getAttribute("aria-labelledby")).toBe(find(view.container, ".settingsHeader h2").id);

    click(find(view.container, "[aria-label='Close settings']"));
    click(find(view.container, ".settingsBackdrop"));
    click(find(view.container, ".settingsModal"));
    pressKey(find(view.container, ".settingsTabButtonActive"), "Escape");
    expect(closed).toBe(3);
  });

  it("records a shortcut from real key events, ignoring a lone modifier; Escape cancels the recording, not the dialog", async () => {
    const kit = await openDialog();
    const recorder = find<HTMLButtonElement>(view.container, ".hotkeyRecorder");
    expect(recorder.textContent).toBe("Ctrl + Shift + 4");

    click(recorder);
    expect(recorder.getAttribute("aria-pressed")).toBe("true");
    expect(recorder.textContent).toBe("Press shortcut… (Esc to cancel)");
    const shiftAlone = keyDown("Shift", { shiftKey: true });
    expect(shiftAlone.defaultPrevented).toBe(true);
    expect(recorder.className).toContain("hotkeyRecorderActive");
    keyDown("k", { ctrlKey: true, shiftKey: true });
    await settle();
    expect(kit.store.getState().settings.captureHotkey).toBe("CommandOrControl+Shift+K");
    expect(storedRecord(kit).captureHotkey).toBe("CommandOrControl+Shift+K");
    expect(recorder.textContent).toBe("Ctrl + Shift + K");

    click(recorder);
    keyDown("Escape");
    expect(closed).toBe(0);
    expect(recorder.getAttribute("aria-pressed")).toBe("false");
    expect(kit.store.getState().settings.captureHotkey).toBe("CommandOrControl+Shift+K");
    keyDown("Escape", {}, recorder);
    expect(closed).toBe(1);
  });

  it("switches protocol with the port and method rules, and stores the default port for an emptied port field", async () => {
    const kit = await openDialog({
      customSftp: { ...createSettingsKit().store.getState().settings.customSftp, protocol: "sftp", authMethod: "privateKey", port: 2222 },
    });
    tab("Upload");
    const sftp = () => kit.store.getState().settings.customSftp;
    expect(inputWithPlaceholder("/home/you/.ssh/id_ed25519")).toBeTruthy();

    changeValue(selectNamed("Protocol"), "ftp");
    await settle();
    expect(sftp()).toMatchObject({ protocol: "ftp", port: 21, authMethod: "password" });
    expect(selectNamed("Authentication").disabled).toBe(true);
    expect(view.container.textContent).toContain("FTP and FTPS use password authentication only.");
    expect(view.container.querySelector("input[placeholder='/home/you/.ssh/id_ed25519']")).toBeNull();
    expect(inputWithPlaceholder("Password").type).toBe("password");

    changeValue(selectNamed("Protocol"), "sftp");
    await settle();
    expect(sftp()).toMatchObject({ protocol: "sftp", port: 22, authMethod: "password" });

    const port = inputWithPlaceholder("Port");
    changeValue(port, "2200");
    await settle();
    expect(sftp().port).toBe(2200);
    changeValue(port, "");
    await settle();
    expect(sftp().port).toBe(22);
    expect((storedRecord(kit).customSftp as Record<string, unknown>).port).toBe(22);
  });

  it("shows the stored value again when a change is refused, with the reason in the status line", async () => {
    const kit = await openDialog();
    tab("Upload");
    const port = inputWithPlaceholder("Port");
    act(() => port.focus());
    changeValue(port, "70000");
    await settle();
    expect(kit.store.getState().statusMessage?.key).toBe("customSftp.port must be an integer between 1 and 65535");
    act(() => port.blur());
    await settle();
    expect(port.value).toBe("22");
  });

  it("in local-only mode offers Ollama alone, keeps the AI address read-only and locks the upload switches", async () => {
    const kit = await openDialog();
    click(toggle("Local-only (no network)"));
    await settle();
    expect(kit.store.getState().settings).toMatchObject({ localOnlyMode: true, uploadEnabled: false, aiProvider: "ollama" });

    tab("Upload");
    for (const label of ["Enable image upload", "Enable Amazon S3 upload", "Enable custom remote upload"]) expect(toggle(label).disabled).toBe(true);
    expect(view.container.textContent).toContain("Disabled because Local-only mode is on.");

    tab("AI Provider");
    const provider = selectNamed("AI Provider");
    expect([...provider.options].map((option) => option.textContent)).toEqual(["Ollama (Local)"]);
    expect(provider.disabled).toBe(true);
    const url = find<HTMLInputElement>(view.container, ".aiApiUrl input");
    expect(url.readOnly).toBe(true);
    expect(url.value).toBe("http://localhost:11434");
    changeValue(url, "https://api.example.com");
    await settle();
    expect(kit.store.getState().settings.aiApiUrl).toBe("http://localhost:11434");
  });

  it("patches an upload target whole and keeps its secret out of the stored record", async () => {
    const kit = await openDialog();
    tab("Upload");
    click(toggle("Enable Amazon S3 upload"));
    await settle();
    changeValue(inputWithPlaceholder("my-screenshots-bucket"), "shots");
    await settle();
    const secret = inputWithPlaceholder("Secret access key");
    expect(secret.type).toBe("password");
    changeValue(secret, "wJalr-secret");
    await settle();
    expect(kit.store.getState().settings.customS3).toMatchObject({ enabled: true, bucket: "shots", secretAccessKey: "wJalr-secret", region: "eu-central-1" });
    expect(storedRecord(kit).customS3).toMatchObject({ enabled: true, bucket: "shots", secretAccessKey: "" });
    expect(kit.settingsStorage.getItem("quillframe.settings")).not.toContain("wJalr-secret");
  });

  it("moves focus in on opening, wraps Tab inside, and gives focus back on closing", async () => {
    const opener = document.createElement("button");
    document.body.appendChild(opener);
    opener.focus();
    const kit = createSettingsKit();
    const render = (open: boolean) => <SettingsDialog store={kit.store} open={open} onClose={() => undefined} />;
    view = renderInto(render(true));
    await settle();
    expect(document.activeElement?.textContent).toBe("General");

    const close = find<HTMLButtonElement>(view.container, ".settingsClose");
    act(() => close.focus());
    expect(keyDown("Tab", { shiftKey: true }).defaultPrevented).toBe(true);
    expect(document.activeElement).not.toBe(close);
    expect(view.container.contains(document.activeElement)).toBe(true);
    expect(keyDown("Tab").defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(close);

    view.unmount();
    expect(document.activeElement).toBe(opener);
    view = renderInto(<div />);
    opener.remove();
  });
});
