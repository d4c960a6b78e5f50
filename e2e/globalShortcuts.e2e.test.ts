import { execFile, spawn } from "node:child_process";
import { once } from "node:events";
import { resolve } from "node:path";
import { promisify } from "node:util";
import { By, Key, type WebDriver } from "selenium-webdriver";
import { startDesktop, type Desktop } from "./support/desktop";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { offerClipboard } from "./support/clipboard";
import { awaitPageGone, awaitStandbyOverlay, enterOverlayPage } from "./support/overlayPages";
import { visibleWindows } from "./support/x11";
import { encodeRgbaPng } from "./support/pngWriter";
import { statusText, waitForShownImage } from "./support/editorPage";
import { buildDir } from "./support/paths";
import { firstLine, stopProcess } from "./support/childProcess";
import { closeSettingsWithEscape, openSettingsFromCaptureBar, waitForStored } from "./support/settingsScreens";
import { reloadPage } from "./support/pageReadiness";

// Global capture shortcuts on X11 in the real app: keys are pressed with xdotool (XTEST) on the
// private Xvfb, another program's key grabs are made by x11-try-grab, and another program's
// clipboard image is served by xclip.

const run = promisify(execFile);
const OVERLAY_TITLE = "Quillframe Capture";

let desktop: Desktop;

beforeAll(async () => {
  desktop = await startDesktop();
});

afterAll(async () => {
  await desktop.stop();
});

async function xdotool(...args: string[]): Promise<void> {
  await run("xdotool", args, { env: { ...process.env, DISPLAY: desktop.display } });
}

async function waitForMainView(driver: WebDriver): Promise<void> {
  await waitFor(async () => ((await driver.executeScript("return document.querySelector('.qf-action-bar') !== null")) ? true : undefined), "the main view");
}

const tryGrabTool = resolve(buildDir, "tests/core/x11-try-grab");

/** Another X client tries to grab each shortcut ("ctrl+shift+4") and lets go: "… grabbed" or "… busy" each. */
async function tryGrab(...shortcuts: string[]): Promise<string[]> {
  const { stdout } = await run(tryGrabTool, shortcuts, { env: { ...process.env, DISPLAY: desktop.display } });
  return stdout.trim().split("\n");
}

/** Another X client grabs the shortcut and holds it until released. */
async function holdGrab(shortcut: string): Promise<{ release: () => Promise<void> }> {
  const child = spawn(tryGrabTool, ["--hold", shortcut], { env: { ...process.env, DISPLAY: desktop.display }, stdio: ["pipe", "pipe", "inherit"] });
  const line = await firstLine(child.stdout, "x11-try-grab").catch((error: unknown) => String(error));
  if (line !== `${shortcut} grabbed`) {
    await stopProcess(child);
    throw new Error(`x11-try-grab could not hold ${shortcut}: ${line}`);
  }
  return {
    release: async () => {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const exited = once(child, "exit");
      child.stdin.end();
      await exited;
    },
  };
}

/** Records a shortcut in the settings dialog from key presses, as a user does: one press of `keys` each. */
async function recordShortcuts(driver: WebDriver, ...presses: string[][]): Promise<void> {
  const recorder = driver.findElement(By.css(".hotkeyRecorder"));
  for (const keys of presses) {
    await recorder.click();
    const modifiers = keys.slice(0, -1);
    let actions = driver.actions();
    for (const modifier of modifiers) actions = actions.keyDown(modifier);
    actions = actions.sendKeys(keys.at(-1) ?? "");
    for (const modifier of [...modifiers].reverse()) actions = actions.keyUp(modifier);
    await actions.perform();
  }
}

const DEFAULT_SHORTCUTS = ["PrintScreen", "CommandOrControl+Shift+4"];

/**
 * Launches the app, then stores `settings` over its first record and loads the page again, as
 * they are read when the page boots. The first page's shortcuts are given up before the reload,
 * so a shortcut found registered afterwards is the new page's own.
 */
async function launchWithSettings(name: string, settings: Record<string, unknown>): Promise<AppUnderTest> {
  const app = await launchApp(desktop, { name });
  try {
    await waitForMainView(app.driver);
    for (const shortcut of DEFAULT_SHORTCUTS) await waitForRegistered(app, shortcut);
    await app.driver.executeScript(
      `const stored = JSON.parse(localStorage.getItem("quillframe.settings") ?? "{}");
       localStorage.setItem("quillframe.settings", JSON.stringify({ ...stored, ...arguments[0] }));`,
      settings,
    );
    await app.invoke("plugin:global-shortcut|unregister", { shortcuts: DEFAULT_SHORTCUTS });
    await reloadPage(app.driver);
    return app;
  } catch (error) {
    throw new Error(`${String(error)}; the app said: ${app.stderr()}`);
  }
}

/** Ends the app and waits until it is gone, with its key grabs. */
async function stopApp(app: AppUnderTest | undefined): Promise<void> {
  if (app === undefined) return;
  await app.stop();
  await app.waitForExit(30_000);
}

async function registered(app: AppUnderTest, shortcut: string): Promise<unknown> {
  return (await app.invoke("plugin:global-shortcut|is_registered", { shortcut })).value;
}

async function waitForRegistered(app: AppUnderTest, shortcut: string, expected = true): Promise<void> {
  await waitFor(async () => ((await registered(app, shortcut)) === expected ? true : undefined), `${shortcut} registered: ${expected}`);
}

/**
 * Checks that the shortcut opened exactly one overlay: one overlay window on the X screen, one
 * page showing it. Then cancels it and waits until the app has loaded its next standby overlay
 * page, seconds later, by which time a second capture would have shown itself: none may have.
 */
async function expectOneOverlay(app: AppUnderTest, main: string): Promise<void> {
  const overlay = await enterOverlayPage(app, main);
  const overlays = await waitFor(async () => {
    const found = await visibleWindows(desktop.display, OVERLAY_TITLE);
    return found.length > 0 ? found : undefined;
  }, "the overlay on screen");
  expect(overlays).toHaveLength(1);
  await app.driver.actions({ async: true }).keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
  await awaitPageGone(app, overlay);
  await app.driver.switchTo().window(main);
  await awaitStandbyOverlay(app, main);
  expect(await visibleWindows(desktop.display, OVERLAY_TITLE)).toEqual([]);
}

/** Records the shortcut events the core sends the main page. */
async function recordShortcutEvents(driver: WebDriver): Promise<void> {
  await driver.executeScript(`
    window.__shortcutEvents = [];
    const forward = window.__quillframeEvent;
    window.__quillframeEvent = (name, payload) => {
      if (name === "global-shortcut") window.__shortcutEvents.push(payload.shortcut + " " + payload.state);
      if (typeof forward === "function") forward(name, payload);
    };`);
}

async function shortcutEvents(driver: WebDriver): Promise<string[]> {
  return (await driver.executeScript("return window.__shortcutEvents.splice(0)")) as string[];
}

describe("capture shortcuts on X11", () => {
  let app: AppUnderTest;
  let main: string;

  beforeAll(async () => {
    app = await launchWithSettings("shortcuts", { overwritePrintScreen: true, captureHotkey: "CommandOrControl+Shift+4" });
    main = await app.driver.getWindowHandle();
    await waitForRegistered(app, "CommandOrControl+Shift+4");
    // The first capture uses the standby overlay, loaded a little after the page.
    await awaitStandbyOverlay(app, main);
    await recordShortcutEvents(app.driver);
  });

  afterAll(async () => {
    await stopApp(app);
  });

  it("registers Print Screen beside the capture shortcut while overwritePrintScreen is on", async () => {
    await waitForRegistered(app, "PrintScreen");
  });

  it("a press of Ctrl+Shift+4 opens exactly one overlay", async () => {
    await xdotool("key", "ctrl+shift+4");
    await expectOneOverlay(app, main);
    expect(await shortcutEvents(app.driver)).toEqual(["CommandOrControl+Shift+4 Pressed", "CommandOrControl+Shift+4 Released"]);
  });

  it("holding the keys down (key repeat) still opens one overlay", async () => {
    await xdotool("keydown", "ctrl+shift+4");
    await new Promise((resolve) => setTimeout(resolve, 1500)); // long enough for the server's key repeat
    await xdotool("keyup", "4", "shift", "ctrl");
    await expectOneOverlay(app, main);
    const events = await shortcutEvents(app.driver);
    // The server repeated the held key: presses came again before the one release.
    expect(events.length).toBeGreaterThan(2);
    expect(events.slice(0, -1).every((event) => event === "CommandOrControl+Shift+4 Pressed")).toBe(true);
    expect(events.at(-1)).toBe("CommandOrControl+Shift+4 Released");
  });

  it("Print Screen opens one overlay", async () => {
    await xdotool("key", "Print");
    await expectOneOverlay(app, main);
    expect(await shortcutEvents(app.driver)).toEqual(["PrintScreen Pressed", "PrintScreen Released"]);
  });

  it("changing the shortcut twice quickly leaves only the last one grabbed, and it opens one overlay", async () => {
    const { driver } = app;
    await openSettingsFromCaptureBar(driver);
    await recordShortcuts(driver, [Key.CONTROL, Key.SHIFT, "k"], [Key.CONTROL, Key.SHIFT, "j"]);
    await waitForStored(app, (record) => record.captureHotkey === "CommandOrControl+Shift+J", "the second shortcut");
    await waitForRegistered(app, "CommandOrControl+Shift+J");
    await closeSettingsWithEscape(driver);
    expect(await registered(app, "CommandOrControl+Shift+K")).toBe(false);
    expect(await registered(app, "CommandOrControl+Shift+4")).toBe(false);

    // Another client finds the original and the first new shortcut free, the last one taken.
    expect(await tryGrab("ctrl+shift+4", "ctrl+shift+k", "ctrl+shift+j")).toEqual(["ctrl+shift+4 grabbed", "ctrl+shift+k grabbed", "ctrl+shift+j busy"]);

    await xdotool("key", "ctrl+shift+j");
    await expectOneOverlay(app, main);
    expect(await shortcutEvents(app.driver)).toEqual(["CommandOrControl+Shift+J Pressed", "CommandOrControl+Shift+J Released"]);
  });

  it("a shortcut another program holds is reported as unavailable, and Print Screen still works", async () => {
    const { driver } = app;
    const other = await holdGrab("ctrl+shift+h");
    try {
      await openSettingsFromCaptureBar(driver);
      await recordShortcuts(driver, [Key.CONTROL, Key.SHIFT, "h"]);
      await waitForStored(app, (record) => record.captureHotkey === "CommandOrControl+Shift+H", "the taken shortcut");
      const warning = await waitFor(
        async () => ((await driver.executeScript("return document.querySelector('.settingsModal .settingsHintWarning')?.textContent ?? null")) as string | null) ?? undefined,
        "the unavailable warning",
      );
      expect(warning).toBe("Keyboard shortcut is not available. Use the Capture button instead.");
      expect(await registered(app, "CommandOrControl+Shift+H")).toBe(false);
      expect(await registered(app, "PrintScreen")).toBe(true);
      await closeSettingsWithEscape(driver);

      await xdotool("key", "Print");
      await expectOneOverlay(app, main);
      expect(await shortcutEvents(app.driver)).toEqual(["PrintScreen Pressed", "PrintScreen Released"]);
    } finally {
      await other.release();
    }
  });
});

describe("a capture shortcut another program holds when the app starts", () => {
  let app: AppUnderTest | undefined;

  afterAll(async () => {
    await stopApp(app);
  });

  it("is reported as unavailable in the settings, and Print Screen still opens one overlay", async () => {
    const other = await holdGrab("ctrl+shift+4");
    try {
      app = await launchApp(desktop, { name: "taken-at-start" });
      const { driver } = app;
      await waitForMainView(driver);
      const main = await driver.getWindowHandle();
      await waitForRegistered(app, "PrintScreen");
      expect(await registered(app, "CommandOrControl+Shift+4")).toBe(false);

      await openSettingsFromCaptureBar(driver);
      const warning = await waitFor(
        async () => ((await driver.executeScript("return document.querySelector('.settingsModal .settingsHintWarning')?.textContent ?? null")) as string | null) ?? undefined,
        "the unavailable warning",
      );
      expect(warning).toBe("Keyboard shortcut is not available. Use the Capture button instead.");
      await closeSettingsWithEscape(driver);

      await awaitStandbyOverlay(app, main);
      await xdotool("key", "Print");
      await expectOneOverlay(app, main);
    } finally {
      await other.release();
    }
  });
});

describe("the clipboard watcher", () => {
  let app: AppUnderTest;

  afterAll(async () => {
    await stopApp(app);
  });

  /** Every image the canvas has shown, in order, from the moment this is installed. */
  async function recordShownImages(driver: WebDriver): Promise<void> {
    await driver.executeScript(`
      window.__shownImages = [];
      new MutationObserver(() => {
        const src = document.querySelector('.qf-canvas-image')?.getAttribute('src') ?? null;
        if (src !== null && window.__shownImages.at(-1) !== src) window.__shownImages.push(src);
      }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['src'] });`);
  }

  async function shownSizes(driver: WebDriver): Promise<string[]> {
    return (await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      Promise.all(window.__shownImages.map((src) => new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve(image.naturalWidth + "x" + image.naturalHeight);
        image.onerror = () => resolve("unreadable");
        image.src = src;
      }))).then(done);`)) as string[];
  }

  function pattern(width: number, height: number, seed: number): Buffer {
    const rgba = new Uint8Array(width * height * 4);
    for (let i = 0; i < width * height; i += 1) rgba.set([(i * 7 + seed) & 0xff, (i * 3 + seed * 5) & 0xff, seed & 0xff, 255], i * 4);
    return encodeRgbaPng(width, height, rgba);
  }

  const POLL_MS = 500;
  const settle = () => new Promise((resolve) => setTimeout(resolve, POLL_MS * 3));

  it("opens another program's screenshot in the editor, ignores a small image and never takes back our own copy", async () => {
    app = await launchWithSettings("clipboard-watch", { overwritePrintScreen: false, copyCaptureToClipboard: false, showAppAfterCapture: true });
    const { driver } = app;
    await waitForRegistered(app, "CommandOrControl+Shift+4");
    await recordShownImages(driver);

    const small = await offerClipboard(desktop.display, "image/png", pattern(100, 60, 1));
    await settle();
    await small.stop();
    expect(await shownSizes(driver)).toEqual([]);

    const shot = await offerClipboard(desktop.display, "image/png", pattern(320, 240, 2));
    await waitForShownImage(driver);
    expect(await statusText(driver)).toBe("Full screen captured");
    await shot.stop();

    await driver.findElement(By.xpath("//div[contains(@class,'qf-action-bar')]/button[starts-with(normalize-space(), 'Copy')]")).click();
    await waitFor(async () => ((await statusText(driver))?.startsWith("Copied") ? true : undefined), "the copy");
    await settle();
    expect(await shownSizes(driver)).toEqual(["320x240"]);
  });
});
