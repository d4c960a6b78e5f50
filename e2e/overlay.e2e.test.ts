import { execFile } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { By, Key, Origin, type WebDriver } from "selenium-webdriver";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { startDesktop, type Desktop } from "./support/desktop";
import { testOutput } from "./support/paths";
import { coordinatePixel, patternMismatches } from "./support/coordinatePattern";
import { dataUrlBytes, decodePng, type DecodedPng } from "./support/pngReader";
import { encodePng } from "./support/pngWriter";
import { screenshot, visibleWindows } from "./support/x11";

// The region overlay in the real app on a private X server: the capture is the real X11 grab
// of a root window painted with a pattern whose every pixel names its own position, so a
// crop can be checked pixel by pixel against where it was taken from.

const run = promisify(execFile);
const SCREEN = { width: 1280, height: 800 };
const OVERLAY_TITLE = "Quillframe Capture";

let desktop: Desktop;
let screenPattern: string;
const running: AppUnderTest[] = [];

beforeAll(async () => {
  desktop = await startDesktop();
  mkdirSync(testOutput, { recursive: true });
  screenPattern = join(desktop.root, "screen-pattern.png");
  writeFileSync(screenPattern, encodePng(SCREEN.width, SCREEN.height, coordinatePixel));
});

afterEach(async () => {
  while (running.length > 0) await running.pop()?.stop();
});

afterAll(async () => {
  await desktop.stop();
});

/** Starts the app, waits for its main view and records every event the main page receives. */
async function launchMain(name: string): Promise<{ app: AppUnderTest; main: string }> {
  const app = await launchApp(desktop, { name });
  running.push(app);
  await waitFor(async () => ((await app.driver.executeScript("return document.querySelector('.qf-main-view') !== null")) ? true : undefined), "the main view");
  await app.driver.executeScript(`
    const deliver = window.__quillframeEvent;
    window.__e2eEvents = [];
    window.__quillframeEvent = (name, payload) => { window.__e2eEvents.push({ name, payload }); deliver(name, payload); };`);
  return { app, main: await app.driver.getWindowHandle() };
}

/** Paints the X root window with the pattern; the app's connection keeps the server from resetting it. */
async function paintScreen(): Promise<void> {
  await run("display", ["-display", desktop.display, "-window", "root", screenPattern]).catch(() => undefined);
}

async function mainEvents(driver: WebDriver): Promise<{ name: string; payload: unknown }[]> {
  return (await driver.executeScript("return window.__e2eEvents")) as { name: string; payload: unknown }[];
}

/** Switches WebDriver to the overlay window once the app has opened it and its image is shown. */
async function enterOverlay(app: AppUnderTest, main: string): Promise<{ width: number; height: number }> {
  const overlay = await waitFor(async () => (await app.driver.getAllWindowHandles()).find((handle) => handle !== main), "the overlay window");
  await app.driver.switchTo().window(overlay);
  expect(await app.driver.getCurrentUrl()).toBe("quillframe://app/index.html?mode=overlay&label=capture-overlay");
  return waitFor(async () => {
    const size = (await app.driver.executeScript(
      `const image = document.querySelector(".qf-overlay-image");
       return image && image.complete && image.naturalWidth > 0 ? { width: image.naturalWidth, height: image.naturalHeight } : null;`,
    )) as { width: number; height: number } | null;
    return size ?? undefined;
  }, "the frozen desktop in the overlay");
}

async function drag(driver: WebDriver, from: [number, number], to: [number, number]): Promise<void> {
  await driver
    .actions({ async: true })
    .move({ origin: Origin.VIEWPORT, x: from[0], y: from[1] })
    .press()
    .move({ origin: Origin.VIEWPORT, x: Math.round((from[0] + to[0]) / 2), y: Math.round((from[1] + to[1]) / 2), duration: 50 })
    .move({ origin: Origin.VIEWPORT, x: to[0], y: to[1], duration: 50 })
    .release()
    .perform();
}

async function press(driver: WebDriver, key: string): Promise<void> {
  await driver.actions({ async: true }).keyDown(key).keyUp(key).perform();
}

/** Back in the main window: waits for the overlay to have closed and for the event to arrive. */
async function awaitMainEvent(app: AppUnderTest, main: string, name: string): Promise<unknown> {
  await waitFor(async () => ((await app.driver.getAllWindowHandles()).length === 1 ? true : undefined), "the overlay to close");
  await app.driver.switchTo().window(main);
  return waitFor(async () => (await mainEvents(app.driver)).find((event) => event.name === name)?.payload, `"${name}" in the main window`);
}

function imageOf(payload: unknown): DecodedPng {
  const dataUrl = (payload as { dataUrl: string }).dataUrl;
  expect(dataUrl.startsWith("data:image/png;base64,")).toBe(true);
  return decodePng(dataUrlBytes(dataUrl));
}

async function startCaptureFromTray(app: AppUnderTest): Promise<void> {
  expect(await app.invoke("plugin:event|emit", { event: "tray-capture", payload: null })).toEqual({ ok: true, value: null });
}

describe("capturing a region through the overlay", () => {
  it("tray-capture grabs the desktop, the overlay covers it, and a drag hands the cropped pixels to the main window", async () => {
    const { app, main } = await launchMain("overlay-region");
    await paintScreen();

    await startCaptureFromTray(app);
    const shown = await enterOverlay(app, main);

    expect(shown).toEqual(SCREEN);
    expect(await app.driver.executeScript("return [window.innerWidth, window.innerHeight]")).toEqual([SCREEN.width, SCREEN.height]);
    expect(await visibleWindows(desktop.display, OVERLAY_TITLE)).toHaveLength(1);
    expect(await app.invoke("plugin:window|is_visible", { label: "main" })).toEqual({ ok: true, value: false });
    const pending = await app.invoke("get_pending_capture");
    expect(pending.value).toMatchObject(SCREEN);
    expect(await app.driver.findElement(By.css('[role="dialog"]')).getAttribute("aria-label")).toBe("Capture selection");
    await screenshot(desktop.display, join(testOutput, "overlay-open.png"));

    await drag(app.driver, [100, 150], [400, 350]);
    const finished = imageOf(await awaitMainEvent(app, main, "capture-finished"));

    expect([finished.width, finished.height]).toEqual([300, 200]);
    expect(patternMismatches(finished, 100, 150)).toEqual([]);
    expect((await mainEvents(app.driver)).map((event) => event.name)).toEqual(["tray-capture", "capture-finished"]);
    expect(await app.invoke("get_pending_capture")).toEqual({ ok: true, value: null });
    expect(await app.invoke("plugin:window|exists", { label: "capture-overlay" })).toEqual({ ok: true, value: false });
    // showAppAfterCapture is on by default: the editor comes back with the capture.
    await waitFor(async () => ((await app.invoke("plugin:window|is_visible", { label: "main" })).value === true ? true : undefined), "the main window");
  });

  it("ignores a drag of four pixels or less, and Enter then takes the whole desktop", async () => {
    const { app, main } = await launchMain("overlay-small-drag");
    await paintScreen();
    await startCaptureFromTray(app);
    await enterOverlay(app, main);

    await drag(app.driver, [500, 500], [503, 650]);
    await drag(app.driver, [600, 300], [800, 304]);
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(await app.invoke("plugin:window|exists", { label: "capture-overlay" })).toEqual({ ok: true, value: true });
    expect(await app.driver.findElements(By.css(".qf-overlay-selection"))).toHaveLength(0);

    await press(app.driver, Key.ENTER);
    const finished = imageOf(await awaitMainEvent(app, main, "capture-finished"));

    expect([finished.width, finished.height]).toEqual([SCREEN.width, SCREEN.height]);
    expect(patternMismatches(finished, 0, 0)).toEqual([]);
    expect((await mainEvents(app.driver)).map((event) => event.name)).toEqual(["tray-capture", "capture-finished"]);
  });

  it("Escape cancels: the overlay closes, the slot is emptied and the main window comes back", async () => {
    const { app, main } = await launchMain("overlay-escape");
    await paintScreen();
    await startCaptureFromTray(app);
    await enterOverlay(app, main);

    await press(app.driver, Key.ESCAPE);

    expect(await awaitMainEvent(app, main, "capture-cancelled")).toEqual({});
    expect(await app.invoke("get_pending_capture")).toEqual({ ok: true, value: null });
    await waitFor(async () => ((await app.invoke("plugin:window|is_visible", { label: "main" })).value === true ? true : undefined), "the main window");
    expect(await visibleWindows(desktop.display, OVERLAY_TITLE)).toHaveLength(0);
    expect((await mainEvents(app.driver)).map((event) => event.name)).toEqual(["tray-capture", "capture-cancelled"]);
  });
});

describe("the overlay on a stored capture", () => {
  const OVERLAY_WINDOW = {
    label: "capture-overlay",
    url: "index.html?mode=overlay",
    title: OVERLAY_TITLE,
    decorations: false,
    alwaysOnTop: true,
    skipTaskbar: true,
    resizable: false,
    x: 0,
    y: 0,
    width: 640,
    height: 400,
  };

  it("maps page pixels onto a capture larger than the window: a 640 × 400 window over a 1280 × 800 capture doubles the region", async () => {
    const { app, main } = await launchMain("overlay-stored");
    const stored = encodePng(1280, 800, coordinatePixel).toString("base64");
    const reply = await app.invoke("set_pending_capture", { pngBase64: stored });
    expect(reply).toEqual({ ok: true, value: { pngBase64: stored, width: 1280, height: 800 } });
    expect(await app.invoke("plugin:window|create", OVERLAY_WINDOW)).toEqual({ ok: true, value: null });

    const shown = await enterOverlay(app, main);
    expect(shown).toEqual({ width: 1280, height: 800 });
    expect(await app.driver.executeScript("return [window.innerWidth, window.innerHeight]")).toEqual([640, 400]);

    await drag(app.driver, [50, 60], [200, 160]);
    const finished = imageOf(await awaitMainEvent(app, main, "capture-finished"));

    expect([finished.width, finished.height]).toEqual([300, 200]);
    expect(patternMismatches(finished, 100, 120)).toEqual([]);
  });

  it("shows No pending capture over an empty slot, keeps Full screen disabled, and still cancels", async () => {
    const { app, main } = await launchMain("overlay-empty");
    expect(await app.invoke("clear_pending_capture")).toEqual({ ok: true, value: null });
    expect(await app.invoke("plugin:window|create", OVERLAY_WINDOW)).toEqual({ ok: true, value: null });
    const overlay = await waitFor(async () => (await app.driver.getAllWindowHandles()).find((handle) => handle !== main), "the overlay window");
    await app.driver.switchTo().window(overlay);

    const bar = await waitFor(async () => {
      const text = (await app.driver.executeScript("return document.querySelector('.qf-overlay-bar span')?.textContent ?? null")) as string | null;
      return text === "No pending capture" ? text : undefined;
    }, "the empty-slot message");
    expect(bar).toBe("No pending capture");
    const fullScreen = await app.driver.findElement(By.xpath("//button[text()='Full screen']"));
    expect(await fullScreen.isEnabled()).toBe(false);

    await press(app.driver, Key.ENTER);
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(await app.invoke("plugin:window|exists", { label: "capture-overlay" })).toEqual({ ok: true, value: true });

    await app.driver.findElement(By.xpath("//button[text()='Cancel']")).click();
    expect(await awaitMainEvent(app, main, "capture-cancelled")).toEqual({});
  });
});

describe("monitor geometry from the shell", () => {
  it("lists the X server's one monitor in physical pixels and reports it as the window's monitor", async () => {
    const { app } = await launchMain("monitors");
    const monitor = { x: 0, y: 0, width: SCREEN.width, height: SCREEN.height, scaleFactor: 1 };
    const listed = await app.invoke("plugin:window|available_monitors");
    expect(listed.ok).toBe(true);
    expect(listed.value).toEqual([expect.objectContaining(monitor)]);
    expect((await app.invoke("plugin:window|current_monitor", { label: "main" })).value).toEqual(expect.objectContaining(monitor));
    expect(await app.invoke("plugin:window|current_monitor", { label: "capture-overlay" })).toEqual({
      ok: false,
      error: "No window labelled `capture-overlay`",
    });
  });
});
