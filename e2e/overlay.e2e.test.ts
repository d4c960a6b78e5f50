import { execFile, spawn } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { By, Key, Origin, type WebDriver } from "selenium-webdriver";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { startDesktop, type Desktop } from "./support/desktop";
import { testOutput } from "./support/paths";
import { coordinatePixel, patternMismatches } from "./support/coordinatePattern";
import { dataUrlBytes, decodePng, type DecodedPng } from "./support/pngReader";
import { encodePng } from "./support/pngWriter";
import { awaitPageGone, awaitStandbyOverlay, enterOverlayPage, overlayFrozenDesktop } from "./support/overlayPages";
import { screenshot, viewableTopLevels, visibleWindows } from "./support/x11";
import { waitForPageReadiness } from "./support/pageReadiness";
import { quietPeriod, scaled } from "./support/timeScale";
import { firstLine } from "./support/childProcess";
import { connectTray } from "./support/tray";
import { buildDir } from "./support/paths";

// The region overlay in the real app on a private X server: the capture is the real X11 grab
// of a root window painted with a pattern whose every pixel names its own position, so a
// crop can be checked pixel by pixel against where it was taken from. Each test starts once the
// app has loaded its standby overlay page, as it has a few seconds after start-up.

const run = promisify(execFile);
const SCREEN = { width: 1280, height: 800 };
const OVERLAY_TITLE = "Quillframe Capture";
const STANDBY_URL = "quillframe://app/index.html?mode=overlay&standby=1&label=capture-overlay";
const FRESH_URL = "quillframe://app/index.html?mode=overlay&label=capture-overlay";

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

/**
 * Starts the app, waits for its main view and its standby overlay page, and records every event
 * the main page receives. `standby` is the standby page's window handle.
 */
async function launchMain(name: string, env?: Record<string, string>): Promise<{ app: AppUnderTest; main: string; standby: string }> {
  const app = await launchApp(desktop, { name, env });
  running.push(app);
  await waitForPageReadiness(app.driver, "ready");
  await recordMainEvents(app.driver);
  const main = await app.driver.getWindowHandle();
  return { app, main, standby: await awaitStandbyOverlay(app, main, standbyLimitMs(env)) };
}

/** How long to wait for a standby page: its delay, when a test sets one, plus the usual limit. */
function standbyLimitMs(env?: Record<string, string>): number | undefined {
  const delay = Number(env?.QUILLFRAME_TEST_STANDBY_DELAY_MS ?? 0);
  return delay > 0 ? delay + 15_000 : undefined;
}

/** Records every event the main page receives from now on, in `window.__e2eEvents`. */
async function recordMainEvents(driver: WebDriver): Promise<void> {
  await driver.executeScript(`
    const deliver = window.__quillframeEvent;
    window.__e2eEvents = [];
    window.__quillframeEvent = (name, payload) => { window.__e2eEvents.push({ name, payload }); deliver(name, payload); };`);
}

/** The processes started, directly or not, by `ancestor`, whose command name begins with `name`. */
function descendantsNamed(ancestor: number, name: string): number[] {
  const parents = new Map<number, { parent: number; command: string }>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const command = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      parents.set(Number(entry), { parent, command });
    } catch {
      // The process ended while the list was read.
    }
  }
  const descends = (pid: number): boolean => {
    for (let current = parents.get(pid)?.parent; current !== undefined && current > 1; current = parents.get(current)?.parent) {
      if (current === ancestor) return true;
    }
    return false;
  };
  return [...parents].filter(([pid, { command }]) => command.startsWith(name) && descends(pid)).map(([pid]) => pid);
}

/** Paints the X root window with the pattern; the app's connection keeps the server from resetting it. */
async function paintScreen(): Promise<void> {
  await run("display", ["-display", desktop.display, "-window", "root", screenPattern]).catch(() => undefined);
}

async function mainEvents(driver: WebDriver): Promise<{ name: string; payload: unknown }[]> {
  return (await driver.executeScript("return window.__e2eEvents")) as { name: string; payload: unknown }[];
}

interface OpenOverlay {
  readonly handle: string;
  readonly url: string;
  /** The size of the frozen desktop it shows. */
  readonly width: number;
  readonly height: number;
}

/** Switches WebDriver to the overlay window once the app has opened it and its image is shown. */
async function enterOverlay(app: AppUnderTest, main: string): Promise<OpenOverlay> {
  const handle = await enterOverlayPage(app, main);
  const url = await app.driver.getCurrentUrl();
  const { width, height } = await overlayFrozenDesktop(app);
  return { handle, url, width, height };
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
async function awaitMainEvent(app: AppUnderTest, main: string, overlay: string, name: string): Promise<unknown> {
  await awaitPageGone(app, overlay);
  await app.driver.switchTo().window(main);
  return waitFor(async () => (await mainEvents(app.driver)).find((event) => event.name === name)?.payload, `"${name}" in the main window`);
}

/**
 * Points of the screen, away from the overlay's bar, that do not show the painted pattern under
 * the overlay's 45 % black layer (#00000073); empty when the frozen desktop is on screen.
 */
function dimmedPatternMismatches(screen: DecodedPng): string[] {
  const keep = 1 - 0x73 / 255;
  const points: [number, number][] = [[100, 100], [640, 300], [1200, 50], [50, 700], [900, 620], [333, 444]];
  return points.flatMap(([x, y]) => {
    const actual = screen.pixel(x, y).slice(0, 3);
    const expected = coordinatePixel(x, y).slice(0, 3).map((value) => value * keep);
    return actual.every((value, i) => Math.abs(value - (expected[i] ?? 0)) <= 3) ? [] : [`(${x}, ${y}): ${actual.join(",")} instead of about ${expected.map(Math.round).join(",")}`];
  });
}

/**
 * Points of the screen that do not show what a held drag from `from` to `to` should: the pattern
 * as it is inside the selection (away from its border), under the 45 % black layer outside it.
 */
function heldSelectionMismatches(screen: DecodedPng, from: [number, number], to: [number, number]): string[] {
  const keep = 1 - 0x73 / 255;
  const inside = (x: number, y: number) => x > from[0] + 4 && x < to[0] - 4 && y > from[1] + 4 && y < to[1] - 4;
  const points: [number, number][] = [[200, 220], [350, 300], [120, 180], [100, 100], [640, 300], [1200, 50], [50, 700], [900, 620], [333, 444]];
  return points.flatMap(([x, y]) => {
    const actual = screen.pixel(x, y).slice(0, 3);
    const factor = inside(x, y) ? 1 : keep;
    const expected = coordinatePixel(x, y).slice(0, 3).map((value) => value * factor);
    return actual.every((value, i) => Math.abs(value - (expected[i] ?? 0)) <= 3) ? [] : [`(${x}, ${y}): ${actual.join(",")} instead of about ${expected.map(Math.round).join(",")}`];
  });
}

/** Colours as "r,g,b" text, within 3 per channel of `expected`. */
function closeTo(actual: string, expected: number[]): boolean {
  const values = actual.split(",").map(Number);
  return values.length === 3 && values.every((value, i) => Math.abs(value - (expected[i] ?? 0)) <= 3);
}

interface WatchedPoint {
  readonly point: [number, number];
  /** What the point showed when the window was mapped, then each colour it took after that. */
  readonly seen: string[];
}

/**
 * Watches the real X screen from outside with tests/tools/x11_first_frame.c while `trigger` runs:
 * what a few points showed when the overlay window was mapped and every colour they took in the
 * 3 s after the first change.
 */
async function watchFirstFrames(points: [number, number][], trigger: () => Promise<void>): Promise<WatchedPoint[]> {
  const watcher = spawn(join(buildDir, "tests/core/x11-first-frame"), [OVERLAY_TITLE, "20000", ...points.map((p) => p.join(","))], {
    env: { ...process.env, DISPLAY: desktop.display },
    stdio: ["ignore", "pipe", "inherit"],
  });
  let output = "";
  const exited = new Promise<number | null>((resolve) => watcher.once("exit", resolve));
  const ready = firstLine(watcher.stdout, "x11-first-frame");
  watcher.stdout.on("data", (chunk: Buffer) => (output += chunk.toString()));
  expect(await ready).toBe("ready");
  await trigger();
  expect(await exited).toBe(0);
  return output
    .split("\n")
    .slice(1)
    .filter((line) => line.trim() !== "")
    .map((line) => {
      const [x, y, ...seen] = line.trim().split(" ");
      return { point: [Number(x), Number(y)], seen };
    });
}

function imageOf(payload: unknown): DecodedPng {
  const dataUrl = (payload as { dataUrl: string }).dataUrl;
  expect(dataUrl.startsWith("data:image/png;base64,")).toBe(true);
  return decodePng(dataUrlBytes(dataUrl));
}

/** The hints the app gave the X server for a window, as xprop reads them. */
async function windowHints(window: string): Promise<{ state: string[]; motif: string; minimumSize: number[]; maximumSize: number[] }> {
  const { stdout } = await run("xprop", ["-id", window, "_NET_WM_STATE", "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS"], {
    env: { ...process.env, DISPLAY: desktop.display },
  });
  const size = (which: string) => (new RegExp(`program specified ${which} size: (\\d+) by (\\d+)`).exec(stdout) ?? []).slice(1).map(Number);
  return {
    state: (/_NET_WM_STATE\(ATOM\) = (.*)/.exec(stdout)?.[1] ?? "").split(", "),
    motif: /_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)/.exec(stdout)?.[1] ?? "",
    minimumSize: size("minimum"),
    maximumSize: size("maximum"),
  };
}

async function startCaptureFromTray(app: AppUnderTest): Promise<void> {
  expect(await app.invoke("plugin:event|emit", { event: "tray-capture", payload: null })).toEqual({ ok: true, value: null });
}

describe("capturing a region through the overlay", () => {
  it("tray-capture grabs the desktop, the overlay covers it, and a drag hands the cropped pixels to the main window", async () => {
    const { app, main, standby } = await launchMain("overlay-region");
    await paintScreen();

    await startCaptureFromTray(app);
    const shown = await enterOverlay(app, main);

    expect(shown).toEqual({ handle: standby, url: STANDBY_URL, ...SCREEN });
    expect(await app.driver.executeScript("return [window.innerWidth, window.innerHeight]")).toEqual([SCREEN.width, SCREEN.height]);
    const [overlayWindow] = await visibleWindows(desktop.display, OVERLAY_TITLE);
    expect(await visibleWindows(desktop.display, OVERLAY_TITLE)).toHaveLength(1);
    // What a window manager reads: always on top, out of the task bar, borderless, one fixed size.
    const hints = await windowHints(overlayWindow ?? "");
    expect(hints.state).toEqual(expect.arrayContaining(["_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"]));
    expect(hints.motif).toBe("0x2, 0x0, 0x0, 0x0, 0x0");
    expect(hints.minimumSize).toEqual([SCREEN.width, SCREEN.height]);
    expect(hints.maximumSize).toEqual([SCREEN.width, SCREEN.height]);
    expect(await app.invoke("plugin:window|is_visible", { label: "main" })).toEqual({ ok: true, value: false });
    const pending = await app.invoke("get_pending_capture");
    expect(pending.value).toMatchObject(SCREEN);
    expect(await app.driver.findElement(By.css('[role="dialog"]')).getAttribute("aria-label")).toBe("Capture selection");
    const onScreen = join(testOutput, "overlay-open.png");
    await waitFor(async () => {
      await screenshot(desktop.display, onScreen);
      return dimmedPatternMismatches(decodePng(readFileSync(onScreen))).length === 0 ? true : undefined;
    }, "the frozen desktop, dimmed, on screen");

    await drag(app.driver, [100, 150], [400, 350]);
    const finished = imageOf(await awaitMainEvent(app, main, shown.handle, "capture-finished"));

    expect([finished.width, finished.height]).toEqual([300, 200]);
    expect(patternMismatches(finished, 100, 150)).toEqual([]);
    expect((await mainEvents(app.driver)).map((event) => event.name)).toEqual(["tray-capture", "capture-finished"]);
    expect(await app.invoke("get_pending_capture")).toEqual({ ok: true, value: null });
    expect(await app.invoke("plugin:window|exists", { label: "capture-overlay" })).toEqual({ ok: true, value: false });
    // showAppAfterCapture is on by default: the editor comes back with the capture.
    await waitFor(async () => ((await app.invoke("plugin:window|is_visible", { label: "main" })).value === true ? true : undefined), "the main window");
  });

  it("shows the frozen desktop, dimmed, from the overlay window's very first frame on, before and after the page has painted", async () => {
    const { app, main } = await launchMain("overlay-first-frame");
    await paintScreen();
    const points: [number, number][] = [[100, 100], [640, 300], [1200, 50], [50, 700], [333, 444], [900, 620]];
    const keep = 1 - 0x73 / 255;

    const watched = await watchFirstFrames(points, () => startCaptureFromTray(app));

    expect(watched.map((entry) => entry.point)).toEqual(points);
    // The screen still shows the desktop itself when the window is mapped (its first frame may be
    // on screen already); from the first colour that differs on, every frame must show the dimmed
    // desktop: never a black or empty frame before the picture, nor one while the page takes over.
    const shown = watched.map(({ point: [x, y], seen }) => {
      const desktopItself = coordinatePixel(x, y).slice(0, 3);
      const dimmed = coordinatePixel(x, y).slice(0, 3).map((value) => value * keep);
      const afterDesktop = seen.slice(seen.findIndex((colour) => !closeTo(colour, desktopItself)));
      const wrong = afterDesktop.filter((colour) => !closeTo(colour, dimmed));
      return seen.every((colour) => closeTo(colour, desktopItself)) ? "unchanged" : wrong.length === 0 ? "dimmed desktop" : wrong.join(" then ");
    });
    expect(shown).toEqual(points.map(() => "dimmed desktop"));

    const overlay = await enterOverlay(app, main);
    await press(app.driver, Key.ESCAPE);
    await awaitMainEvent(app, main, overlay.handle, "capture-cancelled");
  });

  it("has the X server show the frozen desktop, dimmed, at the very moment the overlay window is mapped, before anything is drawn in it", async () => {
    const { app, main } = await launchMain("overlay-painted-at-map");
    await paintScreen();
    const points: [number, number][] = [[100, 100], [640, 300], [1200, 50], [50, 700], [333, 444], [900, 620]];
    const keep = 1 - 0x73 / 255;

    const watched = await watchFirstFrames(points, () => startCaptureFromTray(app));

    // The helper reads the screen as soon as it hears of the map: the server has painted the
    // window's background by then, and no client has drawn in it yet.
    const atMap = watched.map(({ point: [x, y], seen }) => {
      const dimmed = coordinatePixel(x, y).slice(0, 3).map((value) => value * keep);
      return closeTo(seen[0] ?? "", dimmed) ? "dimmed desktop" : `${seen[0]} instead of about ${dimmed.map(Math.round).join(",")}`;
    });
    expect(atMap).toEqual(points.map(() => "dimmed desktop"));

    const overlay = await enterOverlay(app, main);
    await press(app.driver, Key.ESCAPE);
    await awaitMainEvent(app, main, overlay.handle, "capture-cancelled");
  });

  it("maps the overlay over the frozen desktop, dimmed, with the pages' web process stopped right after it asked for the capture", async () => {
    const { app, main } = await launchMain("overlay-native-first");
    await app.invoke("plugin:window|hide", { label: "main" });
    await waitFor(async () => ((await visibleWindows(desktop.display, "Quillframe")).length === 0 ? true : undefined), "the main window to go");
    await paintScreen();
    const webProcesses = descendantsNamed(await app.pid(), "WebKitWebProces");
    expect(webProcesses.length).toBeGreaterThan(0);

    // WebDriver hears back from the page after the page's message to the core: the core has it.
    await app.send("capture_into_overlay");
    for (const pid of webProcesses) process.kill(pid, "SIGSTOP");
    const onScreen = join(testOutput, "overlay-pages-stopped.png");
    const shown = async () => {
      if ((await visibleWindows(desktop.display, OVERLAY_TITLE)).length !== 1) return ["no overlay window on screen"];
      await screenshot(desktop.display, onScreen);
      return dimmedPatternMismatches(decodePng(readFileSync(onScreen)));
    };
    let mismatches: string[];
    try {
      mismatches = await waitFor(async () => ((await shown()).length === 0 ? [] : undefined), "the frozen desktop with no page running").catch(shown);
    } finally {
      for (const pid of webProcesses) process.kill(pid, "SIGCONT");
    }
    expect(mismatches).toEqual([]);

    // Once the pages run again the overlay's page takes over with the same capture.
    const overlay = await enterOverlay(app, main);
    expect([overlay.width, overlay.height]).toEqual([SCREEN.width, SCREEN.height]);
    await press(app.driver, Key.ESCAPE);
    await awaitMainEvent(app, main, overlay.handle, "capture-cancelled");
  });

  it("shows the frozen desktop throughout a drag: the selection undimmed, the rest dimmed by 45 % black, while the button is held and after", async () => {
    const { app, main } = await launchMain("overlay-held-drag");
    await paintScreen();
    await startCaptureFromTray(app);
    const overlay = await enterOverlay(app, main);
    const onScreen = join(testOutput, "overlay-held-drag.png");
    const from: [number, number] = [100, 150];
    const to: [number, number] = [400, 350];

    await app.driver.actions({ async: true }).move({ origin: Origin.VIEWPORT, x: from[0], y: from[1] }).press().perform();
    await waitFor(async () => ((await app.driver.findElements(By.css(".qf-overlay-selection"))).length === 1 ? true : undefined), "the selection after the press");
    await screenshot(desktop.display, onScreen);
    expect(dimmedPatternMismatches(decodePng(readFileSync(onScreen)))).toEqual([]);

    await app.driver.actions({ async: true }).move({ origin: Origin.VIEWPORT, x: to[0], y: to[1], duration: 50 }).perform();
    const held = await waitFor(async () => {
      await screenshot(desktop.display, onScreen);
      const mismatches = heldSelectionMismatches(decodePng(readFileSync(onScreen)), from, to);
      return mismatches.length === 0 ? mismatches : undefined;
    }, "the held selection drawn over the dimmed desktop").catch(() => heldSelectionMismatches(decodePng(readFileSync(onScreen)), from, to));
    expect(held).toEqual([]);

    await app.driver.actions({ async: true }).release().perform();
    const finished = imageOf(await awaitMainEvent(app, main, overlay.handle, "capture-finished"));
    expect(patternMismatches(finished, from[0], from[1])).toEqual([]);
  });

  it("shows the frozen desktop again after a click too small to select", async () => {
    const { app, main } = await launchMain("overlay-click");
    await paintScreen();
    await startCaptureFromTray(app);
    await enterOverlay(app, main);
    const onScreen = join(testOutput, "overlay-after-click.png");

    await drag(app.driver, [700, 500], [701, 500]);
    await waitFor(async () => ((await app.driver.findElements(By.css(".qf-overlay-selection"))).length === 0 ? true : undefined), "the selection gone after the click");
    await screenshot(desktop.display, onScreen);

    expect(dimmedPatternMismatches(decodePng(readFileSync(onScreen)))).toEqual([]);
  });

  it("ignores a drag of four pixels or less, and Enter then takes the whole desktop", async () => {
    const { app, main } = await launchMain("overlay-small-drag");
    await paintScreen();
    await startCaptureFromTray(app);
    const overlay = await enterOverlay(app, main);

    await drag(app.driver, [500, 500], [503, 650]);
    await drag(app.driver, [600, 300], [800, 304]);
    await quietPeriod(500);
    expect(await app.invoke("plugin:window|exists", { label: "capture-overlay" })).toEqual({ ok: true, value: true });
    expect(await app.driver.findElements(By.css(".qf-overlay-selection"))).toHaveLength(0);

    await press(app.driver, Key.ENTER);
    const finished = imageOf(await awaitMainEvent(app, main, overlay.handle, "capture-finished"));

    expect([finished.width, finished.height]).toEqual([SCREEN.width, SCREEN.height]);
    expect(patternMismatches(finished, 0, 0)).toEqual([]);
    expect((await mainEvents(app.driver)).map((event) => event.name)).toEqual(["tray-capture", "capture-finished"]);
  });

  it("Escape cancels: the overlay closes, the slot is emptied and the main window comes back", async () => {
    const { app, main } = await launchMain("overlay-escape");
    await paintScreen();
    await startCaptureFromTray(app);
    const overlay = await enterOverlay(app, main);

    await press(app.driver, Key.ESCAPE);

    expect(await awaitMainEvent(app, main, overlay.handle, "capture-cancelled")).toEqual({});
    expect(await app.invoke("get_pending_capture")).toEqual({ ok: true, value: null });
    await waitFor(async () => ((await app.invoke("plugin:window|is_visible", { label: "main" })).value === true ? true : undefined), "the main window");
    expect(await visibleWindows(desktop.display, OVERLAY_TITLE)).toHaveLength(0);
    expect((await mainEvents(app.driver)).map((event) => event.name)).toEqual(["tray-capture", "capture-cancelled"]);
  });

  it("a capture right after another, before the next standby page is ready, loads a fresh overlay; a new standby follows", async () => {
    // The next standby comes a long while after an overlay closes, so the second capture lands
    // before it however slow the machine is.
    const env = { QUILLFRAME_TEST_STANDBY_DELAY_MS: String(scaled(10_000)) };
    const { app, main, standby } = await launchMain("overlay-twice", env);
    await paintScreen();
    await startCaptureFromTray(app);
    const first = await enterOverlay(app, main);
    await press(app.driver, Key.ESCAPE);
    await awaitMainEvent(app, main, first.handle, "capture-cancelled");

    await startCaptureFromTray(app);
    const second = await enterOverlay(app, main);
    expect([first.handle, first.url]).toEqual([standby, STANDBY_URL]);
    expect(second).toMatchObject({ url: FRESH_URL, ...SCREEN });
    expect(second.handle).not.toBe(standby);

    await drag(app.driver, [10, 20], [110, 70]);
    const finished = imageOf(await awaitMainEvent(app, main, second.handle, "capture-finished"));
    expect(patternMismatches(finished, 10, 20)).toEqual([]);
    const next = await awaitStandbyOverlay(app, main, standbyLimitMs(env));
    expect([standby, second.handle]).not.toContain(next);
    expect(await app.invoke("plugin:window|exists", { label: "capture-overlay" })).toEqual({ ok: true, value: false });
  });
});

describe("on two monitors of different sizes", () => {
  // GTK does not see monitors that xrandr --setmonitor defines on Xvfb (it still counts one), so
  // whether the window goes full screen is left to the capture-start unit tests.
  it("one overlay window covers the whole virtual desktop over the stitched picture and crops across the seam", async () => {
    const { app, main } = await launchMain("overlay-two-monitors");
    // Left 800 × 800 (primary), right 480 × 600 beside it: the corner below the right one is no monitor's.
    const env = { ...process.env, DISPLAY: desktop.display };
    await run("xrandr", ["--setmonitor", "*left", "800/200x800/200+0+0", "screen"], { env });
    await run("xrandr", ["--setmonitor", "right", "480/120x600/150+800+0", "none"], { env });
    try {
      expect((await app.invoke("list_monitors")).value).toHaveLength(2);
      await paintScreen();
      const points: [number, number][] = [[100, 100], [700, 700], [820, 40], [1200, 550], [333, 444]];
      const keep = 1 - 0x73 / 255;

      await startCaptureFromTray(app);
      const overlay = await enterOverlay(app, main);

      expect([overlay.width, overlay.height]).toEqual([SCREEN.width, SCREEN.height]);
      const [overlayWindow] = await visibleWindows(desktop.display, OVERLAY_TITLE);
      const placed = (await viewableTopLevels(desktop.display)).find((window) => Number(window.id) === Number(overlayWindow));
      expect(placed).toMatchObject({ x: 0, y: 0, ...SCREEN });
      // Both monitors show the frozen desktop under the dimming.
      const onScreen = join(testOutput, "overlay-two-monitors.png");
      const offPattern = () =>
        points.flatMap(([x, y]) => {
          const actual = decodePng(readFileSync(onScreen)).pixel(x, y).slice(0, 3).join(",");
          const dimmed = coordinatePixel(x, y).slice(0, 3).map((value) => value * keep);
          return closeTo(actual, dimmed) ? [] : [`(${x}, ${y}): ${actual}`];
        });
      const mismatches = await waitFor(async () => {
        await screenshot(desktop.display, onScreen);
        return offPattern().length === 0 ? [] : undefined;
      }, "the dimmed desktop on both monitors").catch(() => offPattern());
      expect(mismatches).toEqual([]);

      await drag(app.driver, [700, 100], [950, 260]);
      const finished = imageOf(await awaitMainEvent(app, main, overlay.handle, "capture-finished"));
      expect([finished.width, finished.height]).toEqual([250, 160]);
      expect(patternMismatches(finished, 700, 100)).toEqual([]);
    } finally {
      await run("xrandr", ["--delmonitor", "left"], { env });
      await run("xrandr", ["--delmonitor", "right"], { env });
    }
  });
});

describe("when the web process behind the pages ends", () => {
  it("reloads the open windows and loads a new standby overlay: the next capture from the tray works", async () => {
    const { app } = await launchMain("overlay-web-process");
    const tray = await connectTray(app);
    const webProcesses = descendantsNamed(await app.pid(), "WebKitWebProces");
    expect(webProcesses.length).toBeGreaterThan(0);

    for (const pid of webProcesses) process.kill(pid, "SIGKILL");

    // WebDriver ends its session with the page it drove: from here the app is watched from outside.
    await waitFor(async () => (app.stderr().includes("quillframe: the web process ended (crashed)") ? true : undefined), "the app noticing the crash");
    await waitFor(async () => {
      const now = descendantsNamed(await app.pid(), "WebKitWebProces");
      return now.length > 0 && now.every((pid) => !webProcesses.includes(pid)) ? true : undefined;
    }, "a new web process for the reloaded pages");
    await paintScreen();
    // The reloaded main page answers the tray once it listens again.
    await waitFor(async () => {
      await tray.click("Take screenshot");
      const opened = await waitFor(async () => ((await visibleWindows(desktop.display, OVERLAY_TITLE)).length === 1 ? true : undefined), "the overlay", 5000).catch(() => false);
      return opened ? true : undefined;
    }, "an overlay opened from the tray after the reload");
    const onScreen = join(testOutput, "overlay-after-web-process.png");
    const mismatches = await waitFor(async () => {
      await screenshot(desktop.display, onScreen);
      const found = dimmedPatternMismatches(decodePng(readFileSync(onScreen)));
      return found.length === 0 ? found : undefined;
    }, "the frozen desktop, dimmed, on screen").catch(() => dimmedPatternMismatches(decodePng(readFileSync(onScreen))));
    expect(mismatches).toEqual([]);

    // The X server shows the frozen desktop from the map on, which can be before the reloaded
    // standby page has its keys: Escape is pressed again until the page has taken it.
    await waitFor(async () => {
      await run("xdotool", ["key", "Escape"], { env: { ...process.env, DISPLAY: desktop.display } });
      const closed = await waitFor(async () => ((await visibleWindows(desktop.display, OVERLAY_TITLE)).length === 0 ? true : undefined), "the overlay to close", 3000).catch(() => false);
      return closed ? true : undefined;
    }, "the overlay to close on Escape");
    expect(app.exitStatus()).toBeUndefined();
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
    expect(shown).toMatchObject({ width: 1280, height: 800 });
    expect(await app.driver.executeScript("return [window.innerWidth, window.innerHeight]")).toEqual([640, 400]);

    await drag(app.driver, [50, 60], [200, 160]);
    const finished = imageOf(await awaitMainEvent(app, main, shown.handle, "capture-finished"));

    expect([finished.width, finished.height]).toEqual([300, 200]);
    expect(patternMismatches(finished, 100, 120)).toEqual([]);
  });

  it("shows No pending capture over an empty slot, keeps Full screen disabled, and still cancels", async () => {
    const { app, main } = await launchMain("overlay-empty");
    expect(await app.invoke("clear_pending_capture")).toEqual({ ok: true, value: null });
    expect(await app.invoke("plugin:window|create", OVERLAY_WINDOW)).toEqual({ ok: true, value: null });
    const overlay = await enterOverlayPage(app, main);

    const bar = await waitFor(async () => {
      const text = (await app.driver.executeScript("return document.querySelector('.qf-overlay-bar span')?.textContent ?? null")) as string | null;
      return text === "No pending capture" ? text : undefined;
    }, "the empty-slot message");
    expect(bar).toBe("No pending capture");
    const fullScreen = await app.driver.findElement(By.xpath("//button[text()='Full screen']"));
    expect(await fullScreen.isEnabled()).toBe(false);

    await press(app.driver, Key.ENTER);
    await quietPeriod(300);
    expect(await app.invoke("plugin:window|exists", { label: "capture-overlay" })).toEqual({ ok: true, value: true });

    await app.driver.findElement(By.xpath("//button[text()='Cancel']")).click();
    expect(await awaitMainEvent(app, main, overlay, "capture-cancelled")).toEqual({});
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
