import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { appEnvironment, launchApp, makeUserDirs, waitFor, type AppUnderTest, type LaunchOptions, type UserDirs } from "./support/app";
import { startDesktop, type Desktop } from "./support/desktop";
import { lookupSettingsSecret, startKeyring } from "./support/secretService";
import { startTestBus } from "./support/testBus";
import {
  clickButton,
  closeSettingsWithEscape,
  isShown,
  openSettingsFromCaptureBar,
  quitApp,
  storedSettings,
  switchLabelled,
  waitForStored,
  waitUntilShown,
} from "./support/settingsScreens";
import { statusText } from "./support/editorPage";

let desktop: Desktop;
const cleanups: (() => Promise<void>)[] = [];

async function launch(options: LaunchOptions, on: Desktop = desktop): Promise<AppUnderTest> {
  const app = await launchApp(on, options);
  cleanups.push(() => app.stop());
  return app;
}

beforeAll(async () => {
  desktop = await startDesktop();
});

afterEach(async () => {
  while (cleanups.length > 0) await cleanups.pop()?.();
});

afterAll(async () => {
  await desktop.stop();
});

describe("onboarding", () => {
  it.each([
    ["Skip", []],
    ["Finish", ["Next", "Next"]],
  ])("shows on a first start and never again after %s", async (closing, steps) => {
    const dirs: UserDirs = makeUserDirs(desktop, `onboarding-${closing}`);
    const app = await launch({ name: `onboarding-${closing}`, dirs, onboarding: "show" });
    await waitUntilShown(app.driver, ".onboardingModal");
    expect(await storedSettings(app)).toBeNull();
    const modal = app.driver.findElement(By.css(".onboardingModal"));
    expect(await modal.findElement(By.css("h2")).getText()).toBe("Welcome to Quillframe");
    // An X11 session with Print Screen taken: Print Screen first, the default shortcut beside it.
    expect(await modal.findElement(By.css(".onboardingText")).getText()).toBe(
      "Quillframe lives in the background. Press Print Screen (also Ctrl/⌘+Shift+4) to take a screenshot.",
    );

    for (const step of steps) await clickButton(app.driver, step);
    await clickButton(app.driver, closing);
    await waitUntilShown(app.driver, ".onboardingModal", false);
    expect(await storedSettings(app)).toMatchObject({ captureHotkey: "CommandOrControl+Shift+4", overwritePrintScreen: true });

    await quitApp(app);
    const again = await launch({ name: `onboarding-${closing}-again`, dirs, onboarding: "show" });
    await waitUntilShown(again.driver, ".qf-main-view");
    expect(await isShown(again.driver, ".onboardingModal")).toBe(false);
  });

  it("stays open while the page's storage refuses the first record", async () => {
    const app = await launch({ name: "onboarding-full-storage", onboarding: "show" });
    await waitUntilShown(app.driver, ".onboardingModal");
    // Fill the web view's own storage quota with other data, in ever smaller pieces, until it
    // refuses even a single character more.
    const filled = (await app.driver.executeScript(`
      let count = 0;
      for (let size = 256 * 1024; size >= 1; size = Math.floor(size / 2)) {
        const chunk = "x".repeat(size);
        try { for (;;) { localStorage.setItem("filler." + count, chunk); count += 1; } } catch { /* next size */ }
      }
      return count;`)) as number;
    expect(filled).toBeGreaterThan(0);

    await clickButton(app.driver, "Skip");
    const status = await waitFor(async () => (await statusText(app.driver)) ?? undefined, "the refusal in the status line");
    expect(status).not.toBe("");
    expect(await isShown(app.driver, ".onboardingModal")).toBe(true);
    expect(await storedSettings(app)).toBeNull();

    await app.driver.executeScript("for (const key of Object.keys(localStorage)) if (key.startsWith('filler.')) localStorage.removeItem(key);");
    await clickButton(app.driver, "Skip");
    await waitUntilShown(app.driver, ".onboardingModal", false);
    expect(await storedSettings(app)).not.toBeNull();
  });
});

describe("settings dialog", () => {
  it("opens from the capture bar, and a switch changed in each tab is in the stored record after a restart", async () => {
    const dirs = makeUserDirs(desktop, "dialog-tabs");
    const app = await launch({ name: "dialog-tabs", dirs });
    const { driver } = app;
    await openSettingsFromCaptureBar(driver);
    expect(await driver.findElement(By.css(".settingsModal h2")).getText()).toBe("Settings");

    const changes: [string, string][] = [
      ["General", "Clear screenshot from clipboard after 60s"],
      ["Upload", "Enable image upload"],
      ["Redaction", "Hide phone numbers"],
      ["AI Provider", "Enable AI integration"],
    ];
    for (const [tab, label] of changes) {
      await clickButton(driver, tab, "//div[@role='tablist']");
      await (await switchLabelled(driver, label)).click();
    }
    // Presets hold no switch: the tab lists the saved presets, here none.
    await clickButton(driver, "Presets", "//div[@role='tablist']");
    expect(await driver.findElement(By.css(".settingsBody")).getText()).toContain("No custom presets yet.");

    const expected = { ephemeralClipboard: true, uploadEnabled: false, autoHidePhone: false, enableAi: true };
    await waitForStored(app, (record) => record.enableAi === true, "the last change stored");
    expect(await storedSettings(app)).toMatchObject(expected);
    await closeSettingsWithEscape(driver);

    await quitApp(app);
    const again = await launch({ name: "dialog-tabs-again", dirs });
    expect(await storedSettings(again)).toMatchObject(expected);
    await openSettingsFromCaptureBar(again.driver);
    expect(await (await switchLabelled(again.driver, "Clear screenshot from clipboard after 60s")).getAttribute("aria-checked")).toBe("true");
  });

  it("records a shortcut from real key presses and stores it; Escape cancels the recording, not the dialog", async () => {
    const app = await launch({ name: "dialog-shortcut" });
    const { driver } = app;
    await openSettingsFromCaptureBar(driver);
    const recorder = driver.findElement(By.css(".hotkeyRecorder"));
    expect(await recorder.getText()).toBe("Ctrl + Shift + 4");

    await recorder.click();
    expect(await recorder.getAttribute("aria-pressed")).toBe("true");
    await driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys("k").keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await waitForStored(app, (record) => record.captureHotkey === "CommandOrControl+Shift+K", "the recorded shortcut");
    expect(await recorder.getText()).toBe("Ctrl + Shift + K");

    await recorder.click();
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(async () => ((await recorder.getAttribute("aria-pressed")) === "false" ? true : undefined), "the recording to stop");
    expect(await isShown(driver, ".settingsModal")).toBe(true);
    expect((await storedSettings(app))?.captureHotkey).toBe("CommandOrControl+Shift+K");
    await closeSettingsWithEscape(driver);
  });

  it("shows the installed version and says plainly that this build cannot check for updates", async () => {
    const app = await launch({ name: "dialog-version" });
    await openSettingsFromCaptureBar(app.driver);
    await waitFor(async () => ((await app.driver.findElement(By.css(".settingsVersion")).getText()) === "Installed version: 0.1.0" ? true : undefined), "the version");
    await clickButton(app.driver, "Check for updates");
    const line = await waitFor(async () => (await app.driver.executeScript("return document.querySelector('.settingsUpdateLine')?.textContent ?? null")) ?? undefined, "the update line");
    expect(line).toBe("This build of Quillframe has no updater, so nothing was checked. Install new versions with your package manager.");
  });

  it("in local-only mode offers only Ollama, keeps the API URL read-only and locks the upload switches", async () => {
    const app = await launch({ name: "dialog-local-only" });
    const { driver } = app;
    await openSettingsFromCaptureBar(driver);
    await (await switchLabelled(driver, "Local-only (no network)")).click();
    await waitForStored(app, (record) => record.localOnlyMode === true, "local-only mode stored");
    expect(await storedSettings(app)).toMatchObject({ uploadEnabled: false, aiProvider: "ollama", aiApiUrl: "http://localhost:11434" });

    await clickButton(driver, "AI Provider", "//div[@role='tablist']");
    const provider = driver.findElement(By.css("select[aria-label='AI Provider']"));
    expect(await provider.isEnabled()).toBe(false);
    const options = await provider.findElements(By.css("option"));
    expect(await Promise.all(options.map((option) => option.getText()))).toEqual(["Ollama (Local)"]);
    const url = driver.findElement(By.css(".aiApiUrl input"));
    expect(await url.getAttribute("readonly")).not.toBeNull();
    await url.sendKeys("https://api.example.com");
    expect(await url.getAttribute("value")).toBe("http://localhost:11434");

    await clickButton(driver, "Upload", "//div[@role='tablist']");
    for (const label of ["Enable image upload", "Enable Amazon S3 upload", "Enable custom remote upload"]) {
      expect(await (await switchLabelled(driver, label)).isEnabled(), label).toBe(false);
    }
  });
});

describe("secret fields", () => {
  it("store an S3 secret typed into its masked field in the Secret Service, never in the record or the log", async () => {
    const bus = await startTestBus(join(desktop.root, "s3-secret-bus"));
    cleanups.push(() => bus.stop());
    const session = { ...desktop, dbusAddress: bus.address };
    const dirs = makeUserDirs(session, "s3-secret");
    const env = appEnvironment(session, dirs);
    const keyring = await startKeyring(env);
    cleanups.push(() => keyring.stop());
    const app = await launch({ name: "s3-secret", dirs }, session);
    const { driver } = app;
    const secret = "wJalrXUtnFEMI/K7MDENG+typed";

    await openSettingsFromCaptureBar(driver);
    await clickButton(driver, "Upload", "//div[@role='tablist']");
    await (await switchLabelled(driver, "Enable Amazon S3 upload")).click();
    const field = await waitFor(async () => (await driver.findElements(By.css("input[placeholder='Secret access key']")))[0], "the secret field");
    expect(await field.getAttribute("type")).toBe("password");
    await field.sendKeys(secret);

    await waitFor(async () => ((await lookupSettingsSecret(env, "customS3.secretAccessKey")) === secret ? true : undefined), "the secret in the keyring");
    const record = await waitForStored(app, (stored) => (stored.customS3 as { enabled?: boolean }).enabled === true, "the S3 target stored");
    expect(record.customS3).toMatchObject({ enabled: true, secretAccessKey: "" });
    const storage = (await driver.executeScript("return JSON.stringify(Object.entries(localStorage))")) as string;
    expect(storage).not.toContain("wJalrXUtnFEMI");
    expect(app.stderr()).not.toContain("wJalrXUtnFEMI");
  });
});
