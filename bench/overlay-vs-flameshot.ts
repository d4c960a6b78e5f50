// From a capture trigger to the region overlay on screen, on 1920 × 1080 and 3840 × 2160 Xvfb desktops showing a
// desktop-like picture, observed from outside by quillframe-overlay-probe:
//   - Quillframe: the "tray-capture" event, sent by the app's own Capture() method on the session
//     bus (the tray's "Take screenshot" item sends the same event, but only once its menu has had
//     400 ms to fade, a wait that is not the capture's); times until the overlay window is mapped
//     and until the screen first shows the frozen desktop under the overlay's 45 % black layer.
//     Two cases: the app waiting in the tray with its window hidden (as flameshot waits), which
//     the goal is about, and the editor window showing, which must vanish (250 ms) before the
//     grab. A third case presses the capture shortcut (Ctrl+Shift+4, grabbed by the app) with
//     xdotool, the app waiting in the tray. Each capture starts once the app's standby overlay
//     page is loaded again;
//   - flameshot 12 (Debian package, a timing reference run as a black box): `flameshot gui`
//     against an already running `flameshot`; time until its full-screen window is mapped.
// Runs alternate between the two; medians of BENCH_OVERLAY_RUNS (default 20) each.
// Run: QUILLFRAME_BUILD_DIR=build/core npx vite-node bench/overlay-vs-flameshot.ts
import { execFile, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { promisify } from "node:util";
import { launchApp, waitFor, type AppUnderTest } from "../e2e/support/app";
import { stopProcess } from "../e2e/support/childProcess";
import type { Desktop } from "../e2e/support/desktop";
import { awaitPageGone, awaitStandbyOverlay, enterOverlayPage } from "../e2e/support/overlayPages";
import { visibleWindows } from "../e2e/support/x11";
import { desktopEnv, startSceneDesktop } from "./support/benchDesktop";
import { observeOverlay, type OverlayObservation } from "./support/overlayProbe";
import { waitForMainView } from "./support/pageHarness";
import { describeMs, describeRatio, median } from "./support/stats";

const run = promisify(execFile);
const RUNS = Number(process.env.BENCH_OVERLAY_RUNS ?? 20);
/** Screen sizes, WIDTHxHEIGHT separated by commas. */
const SIZES = (process.env.BENCH_OVERLAY_SIZES ?? "1920x1080,3840x2160").split(",");
const GOAL = 0.5;
const OVERLAY_TITLE = "Quillframe Capture";
/** The overlay's dimming layer, #00000073. */
const OVERLAY_DIM_ALPHA = 0x73 / 255;
/** The capture shortcut pressed as a user presses it, through XTEST. */
const SHORTCUT_TRIGGER = ["xdotool", "key", "ctrl+shift+4"];
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** "tray-capture" at once: the app's Capture() method on the session bus, as `quillframe --capture` calls it. */
const TRAY_CAPTURE_TRIGGER = ["gdbus", "call", "--session", "--dest", "org.quillframe.Quillframe",
  "--object-path", "/org/quillframe/Quillframe", "--method", "org.quillframe.Quillframe.Capture"];

/** Presses Escape in the overlay, as the user cancels, and waits for the main window to come back. */
async function cancelQuillframeOverlay(app: AppUnderTest, desktop: Desktop, main: string): Promise<void> {
  const overlay = await enterOverlayPage(app, main);
  await app.driver.actions({ async: true }).keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
  await awaitPageGone(app, overlay);
  await app.driver.switchTo().window(main);
  await waitFor(async () => ((await visibleWindows(desktop.display, "Quillframe")).length === 1 ? true : undefined), "the main window");
}

/** Puts the main window away, as closing it to the tray does, and waits until it is off screen. */
async function hideMainWindow(app: AppUnderTest, desktop: Desktop): Promise<void> {
  await app.invoke("plugin:window|hide", { label: "main" });
  await waitFor(async () => ((await visibleWindows(desktop.display, "Quillframe")).length === 0 ? true : undefined), "the main window to go");
}

/** One Quillframe capture from the tray, cancelled again; the main window is hidden first unless `mainShowing`. */
async function quillframeRound(app: AppUnderTest, desktop: Desktop, main: string, trigger: string[], mainShowing: boolean) {
  await awaitStandbyOverlay(app, main);
  if (!mainShowing) await hideMainWindow(app, desktop);
  await pause(300);
  const observed = await observeOverlay(desktop, { title: OVERLAY_TITLE, dimmedAlpha: OVERLAY_DIM_ALPHA }, trigger);
  await cancelQuillframeOverlay(app, desktop, main);
  return observed;
}

async function startFlameshot(desktop: Desktop): Promise<ChildProcess> {
  const home = join(desktop.root, "flameshot-home");
  mkdirSync(join(home, ".config"), { recursive: true });
  const env = { ...desktopEnv(desktop), HOME: home, XDG_CONFIG_HOME: join(home, ".config") };
  const daemon = spawn("flameshot", [], { env, stdio: "ignore" });
  await pause(3000);
  return daemon;
}

async function cancelFlameshot(desktop: Desktop): Promise<void> {
  await run("xdotool", ["key", "Escape"], { env: desktopEnv(desktop) });
  await waitFor(async () => ((await visibleWindows(desktop.display, "flameshot")).length === 0 ? true : undefined), "flameshot's overlay to close");
}

function report(name: string, observations: readonly OverlayObservation[], pick: (o: OverlayObservation) => number): number[] {
  const values = observations.filter((o) => o.status === "ok").map(pick);
  const failed = observations.length - values.length;
  console.log(`  ${name}: ${describeMs(values)}${failed > 0 ? `, ${failed} runs without a result` : ""}`);
  return values;
}

/** Every case at one screen size, alternating with flameshot, and the ratios of their medians. */
async function benchAt(width: number, height: number): Promise<void> {
  const desktop = await startSceneDesktop(width, height);
  let flameshot: ChildProcess | undefined;
  const app = await launchApp(desktop, { name: `overlay-bench-${width}` });
  try {
    await waitForMainView(app);
    const main = await app.driver.getWindowHandle();
    const trigger = TRAY_CAPTURE_TRIGGER;
    flameshot = await startFlameshot(desktop);
    const inTray: OverlayObservation[] = [];
    const withEditor: OverlayObservation[] = [];
    const byShortcut: OverlayObservation[] = [];
    const theirs: OverlayObservation[] = [];
    for (let round = 0; round <= RUNS; round += 1) {
      const hidden = await quillframeRound(app, desktop, main, trigger, false);
      const showing = await quillframeRound(app, desktop, main, trigger, true);
      const pressed = await quillframeRound(app, desktop, main, SHORTCUT_TRIGGER, false);
      await pause(300);
      const flame = await observeOverlay(desktop, { title: "flameshot", coverScreen: true }, ["flameshot", "gui"]);
      await cancelFlameshot(desktop);
      // Round 0 warms all up (page cache, first-use set-up) and is not counted.
      if (round > 0) {
        inTray.push(hidden);
        withEditor.push(showing);
        byShortcut.push(pressed);
        theirs.push(flame);
      }
    }
    console.log(`${width} × ${height}, trigger to overlay:`);
    const trayMapped = report("Quillframe in the tray, tray-capture to overlay window mapped", inTray, (o) => o.mapMs);
    const trayImage = report("Quillframe in the tray, tray-capture to overlay showing the frozen desktop", inTray, (o) => o.imageMs);
    report("Quillframe in the tray, the Capture() D-Bus call returned", inTray, (o) => o.triggerExitMs);
    const editorMapped = report("Quillframe with its window showing, tray-capture to overlay window mapped", withEditor, (o) => o.mapMs);
    const editorImage = report("Quillframe with its window showing, tray-capture to the frozen desktop", withEditor, (o) => o.imageMs);
    const keyMapped = report("Quillframe in the tray, shortcut press to overlay window mapped", byShortcut, (o) => o.mapMs);
    const keyImage = report("Quillframe in the tray, shortcut press to the frozen desktop", byShortcut, (o) => o.imageMs);
    const theirsMapped = report("flameshot gui to its overlay window mapped", theirs, (o) => o.mapMs);
    const flameshotMs = median(theirsMapped);
    console.log(`  ratio Quillframe in the tray, mapped / flameshot mapped: ${describeRatio(median(trayMapped) / flameshotMs, GOAL)}`);
    console.log(`  ratio Quillframe in the tray, image shown / flameshot mapped: ${describeRatio(median(trayImage) / flameshotMs, GOAL)}`);
    console.log(`  ratio Quillframe shortcut press, mapped / flameshot mapped: ${describeRatio(median(keyMapped) / flameshotMs, GOAL)}`);
    console.log(`  ratio Quillframe shortcut press, image shown / flameshot mapped: ${describeRatio(median(keyImage) / flameshotMs, GOAL)}`);
    console.log(`  ratio Quillframe with its window showing, mapped / flameshot mapped: ${(median(editorMapped) / flameshotMs).toFixed(2)}`);
    console.log(`  ratio Quillframe with its window showing, image shown / flameshot mapped: ${(median(editorImage) / flameshotMs).toFixed(2)} (includes the 250 ms the window is given to vanish)`);
  } finally {
    if (flameshot !== undefined) await stopProcess(flameshot);
    await app.stop();
    await desktop.stop();
  }
}

for (const size of SIZES) {
  const [width = 0, height = 0] = size.split("x").map(Number);
  await benchAt(width, height);
}
