// The action bar, zoom controls and status toast of the real main window, driven by real keys
// and clicks through WebDriver. The image arrives as a finished capture does ("capture-finished");
// the clipboard is read by another X client (xclip), the save dialog is GTK's own.
import { execFile } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { Key, type WebDriver } from "selenium-webdriver";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { clipboardPng } from "./support/clipboard";
import { startDesktop, type Desktop } from "./support/desktop";
import { statusText } from "./support/editorPage";
import { testOutput } from "./support/paths";
import { encodeRgbaPng } from "./support/pngWriter";
import { patternPixels } from "./support/rgbaImage";
import { screenshot, visibleWindows } from "./support/x11";
import { quietPeriod } from "./support/timeScale";

const run = promisify(execFile);

let desktop: Desktop;
let app: AppUnderTest;
let driver: WebDriver;

async function value<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const reply = await app.invoke(cmd, args);
  if (!reply.ok) throw new Error(`${cmd} failed: ${reply.error}`);
  return reply.value as T;
}

interface KeySeen {
  readonly key: string;
  readonly prevented: boolean;
}

/** Presses Ctrl + `letter` and returns how the page saw it once every handler had run. */
async function pressCtrl(letter: string): Promise<KeySeen> {
  await driver.executeScript("window.__keysSeen = [];");
  await driver.actions().keyDown(Key.CONTROL).sendKeys(letter).keyUp(Key.CONTROL).perform();
  return waitFor(async () => ((await driver.executeScript("return window.__keysSeen[0]")) as KeySeen | null) ?? undefined, `Ctrl+${letter}`);
}

const actionButtons = async () =>
  (await driver.executeScript(
    "return [...document.querySelectorAll('.qf-action-bar button')].map((b) => ({ text: b.textContent, disabled: b.disabled }))",
  )) as { text: string; disabled: boolean }[];

const saveDialogs = () => visibleWindows(desktop.display, "Save File");
const printDialogs = () => visibleWindows(desktop.display, "Print");

beforeAll(async () => {
  desktop = await startDesktop();
  mkdirSync(testOutput, { recursive: true });
  app = await launchApp(desktop, { name: "action-bar" });
  driver = app.driver;
  await waitFor(async () => ((await driver.executeScript("return document.querySelector('.qf-action-bar') !== null")) ? true : undefined), "the action bar");
  // A listener of the page itself, added after the editor's: it sees each key once every
  // handler of the window has run, and records whether its default was suppressed.
  await driver.executeScript(
    `window.__keysSeen = [];
     window.addEventListener("keydown", (event) => {
       if (event.ctrlKey && event.key !== "Control") setTimeout(() => window.__keysSeen.push({ key: event.key, prevented: event.defaultPrevented }), 0);
     });`,
  );
});

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
});

describe("without an image", () => {
  it("every button is disabled, there is no zoom panel, and Ctrl+S does nothing and keeps its default", async () => {
    expect(await actionButtons()).toEqual([
      { text: "Copy ⌘C", disabled: true },
      { text: "Export ⌘S", disabled: true },
      { text: "Upload", disabled: true },
      { text: "More…", disabled: true },
    ]);
    expect(await driver.executeScript("return document.querySelector('.qf-zoom-controls')")).toBeNull();
    expect(await pressCtrl("s")).toEqual({ key: "s", prevented: false });
    expect(await pressCtrl("c")).toEqual({ key: "c", prevented: false });
    await quietPeriod(1500);
    expect(await saveDialogs()).toEqual([]);
    expect(await statusText(driver)).toBeNull();
  });
});

describe("with an image", () => {
  const png = encodeRgbaPng(64, 40, patternPixels(64, 40));

  beforeAll(async () => {
    await value("plugin:event|emit", { event: "capture-finished", payload: { dataUrl: `data:image/png;base64,${png.toString("base64")}` } });
    await waitFor(async () => ((await driver.executeScript("return document.querySelector('.qf-canvas-image') !== null")) ? true : undefined), "the image");
    // The capture itself is copied by default; start the clipboard test from an empty one.
    await waitFor(async () => ((await clipboardPng(desktop.display)).length > 0 ? true : undefined), "the capture's own copy");
    await value("plugin:clipboard-manager|clear");
  });

  it("enables the buttons and shows the zoom panel, whose buttons zoom and reset", async () => {
    expect((await actionButtons()).map((button) => button.disabled)).toEqual([false, false, false, false]);
    const zoom = async () =>
      (await driver.executeScript("return [...document.querySelectorAll('.qf-zoom-controls button')].map((b) => b.textContent)")) as string[];
    expect(await zoom()).toEqual(["−", "100%", "+"]);
    // Bottom right of the canvas area, clear of the action bar even in the default window.
    const placement = (await driver.executeScript(
      `const zoom = document.querySelector('.qf-zoom-controls').getBoundingClientRect();
       const bar = document.querySelector('.qf-action-bar').getBoundingClientRect();
       const area = document.querySelector('.qf-workspace').getBoundingClientRect();
       return { right: area.right - zoom.right, inLowerHalf: zoom.top > area.top + area.height / 2, clearOfBar: zoom.bottom <= bar.top };`,
    )) as { right: number; inLowerHalf: boolean; clearOfBar: boolean };
    expect(placement).toEqual({ right: 16, inLowerHalf: true, clearOfBar: true });
    await driver.findElement({ css: '.qf-zoom-controls button[title="Zoom in"]' }).click();
    expect((await zoom())[1]).toBe("110%");
    await driver.findElement({ css: '.qf-zoom-controls button[title="Reset to 100%"]' }).click();
    expect((await zoom())[1]).toBe("100%");
  });

  it("Ctrl+C copies the framed image, suppresses the default, and says so bottom left", async () => {
    expect((await clipboardPng(desktop.display)).length).toBe(0);
    expect(await pressCtrl("c")).toEqual({ key: "c", prevented: true });
    const copied = await waitFor(async () => {
      const bytes = await clipboardPng(desktop.display);
      return bytes.length > 0 ? bytes : undefined;
    }, "the copied image");
    const file = join(desktop.root, "action-bar-copy.png");
    writeFileSync(file, copied);
    const [width, height] = (await run("identify", ["-format", "%w %h", file])).stdout.split(" ").map(Number);
    expect(width).toBeGreaterThan(64); // the frame's padding surrounds the image
    expect(height).toBeGreaterThan(40);
    await waitFor(async () => ((await statusText(driver)) === "Copied to clipboard" ? true : undefined), "the copy status");

    const placement = (await driver.executeScript(
      `const toast = document.querySelector('.qf-status-toast').getBoundingClientRect();
       const bar = document.querySelector('.qf-action-bar').getBoundingClientRect();
       const area = document.querySelector('.qf-workspace').getBoundingClientRect();
       const zoom = document.querySelector('.qf-zoom-controls').getBoundingClientRect();
       return {
         left: toast.left - area.left,
         inLowerHalf: toast.top > area.top + area.height / 2,
         clearOfBar: toast.bottom <= bar.top,
         clearOfZoom: toast.right <= zoom.left,
       };`,
    )) as { left: number; inLowerHalf: boolean; clearOfBar: boolean; clearOfZoom: boolean };
    expect(placement).toEqual({ left: 16, inLowerHalf: true, clearOfBar: true, clearOfZoom: true });
    await screenshot(desktop.display, join(testOutput, "action-bar-copied.png"));
  });

  it("Ctrl+S opens the save dialog and suppresses the default; cancelling it reports nothing", async () => {
    expect(await pressCtrl("s")).toEqual({ key: "s", prevented: true });
    const [dialog] = await waitFor(async () => {
      const found = await saveDialogs();
      return found.length > 0 ? found : undefined;
    }, "the save dialog");
    expect(await statusText(driver)).toBe("Exporting…");
    const env = { ...process.env, DISPLAY: desktop.display };
    await run("xdotool", ["windowactivate", "--sync", dialog as string], { env }).catch(() => undefined);
    await run("xdotool", ["windowfocus", "--sync", dialog as string], { env });
    await run("xdotool", ["key", "--clearmodifiers", "Escape"], { env });
    await waitFor(async () => ((await saveDialogs()).length === 0 ? true : undefined), "the dialog to close");
    await waitFor(async () => ((await statusText(driver)) === null ? true : undefined), "the status to clear");
  });

  it("Ctrl+P reports the print dialog only once it is on screen, and its cancelling as such", async () => {
    // Every text the status toast shows, in order: information fades after a few seconds.
    await driver.executeScript(`
      window.__statusSeen = [];
      new MutationObserver(() => {
        const text = document.querySelector('[role=status]')?.textContent ?? null;
        if (text !== null && window.__statusSeen.at(-1) !== text) window.__statusSeen.push(text);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
    const statusSeen = async () => (await driver.executeScript("return window.__statusSeen")) as string[];

    expect(await pressCtrl("p")).toEqual({ key: "p", prevented: true });
    const [dialog] = await waitFor(async () => {
      const found = await printDialogs();
      return found.length > 0 ? found : undefined;
    }, "GTK's print dialog");
    await waitFor(async () => ((await statusSeen()).includes("Print dialog opened") ? true : undefined), "the dialog's status");

    const env = { ...process.env, DISPLAY: desktop.display };
    await run("xdotool", ["windowactivate", "--sync", dialog as string], { env }).catch(() => undefined);
    await run("xdotool", ["windowfocus", "--sync", dialog as string], { env });
    await run("xdotool", ["key", "--clearmodifiers", "Escape"], { env });
    await waitFor(async () => ((await printDialogs()).length === 0 ? true : undefined), "the print dialog to close");
    await waitFor(async () => ((await statusSeen()).at(-1) === "Print cancelled" ? true : undefined), "the cancelled status");
    expect(await statusSeen()).toEqual(["Printing…", "Print dialog opened", "Print cancelled"]);
  });

  it("an image the core cannot read is refused with the reason, and no dialog opens", async () => {
    const reply = await app.invoke("print_png", { pngBase64: Buffer.from("not a picture").toString("base64") });
    expect(reply.ok).toBe(false);
    expect(reply.error).toMatch(/^Print failed: the image could not be read \(.+\)$/);
    // The dialog would have been made before the reply was sent.
    expect(await printDialogs()).toEqual([]);
  });

  it("More… opens its menu with Print; Escape closes it and puts the focus back", async () => {
    const more = await driver.findElement({ css: '.qf-action-bar [aria-haspopup="menu"][aria-label="More actions"]' });
    await more.click();
    const entries = (await driver.executeScript(
      "return [...document.querySelectorAll('[role=menuitem]')].map((item) => ({ text: item.textContent, disabled: item.disabled }))",
    )) as { text: string; disabled: boolean }[];
    expect(entries).toEqual([
      { text: "Print ⌘P", disabled: false },
      { text: "Search with Google Lens…", disabled: false },
    ]);
    await screenshot(desktop.display, join(testOutput, "action-bar-menu.png"));
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    expect(await driver.executeScript("return document.querySelector('[role=menu]')")).toBeNull();
    expect(await driver.executeScript("return document.activeElement?.getAttribute('aria-haspopup')")).toBe("menu");
  });
});
