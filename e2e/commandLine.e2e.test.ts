import { execFile } from "node:child_process";
import { mkdirSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { startDesktop, type Desktop } from "./support/desktop";
import { appBinary } from "./support/paths";
import { awaitPageGone, awaitStandbyOverlay, enterOverlayPage } from "./support/overlayPages";
import { requestWindowClose, visibleWindows } from "./support/x11";

// The command line against the real app on a private X server and session bus: a second launch
// reaches the running instance through its session-bus interface.

const MAIN_TITLE = "Quillframe";
const OVERLAY_TITLE = "Quillframe Capture";

let desktop: Desktop;
const running: AppUnderTest[] = [];

interface Finished {
  status: number | null;
  stdout: string;
  stderr: string;
}

/** Runs the program as a user would from a terminal or a desktop shortcut, and waits for it. */
function runProgram(args: string[], env: NodeJS.ProcessEnv): Promise<Finished> {
  return new Promise((resolve) => {
    execFile(appBinary, args, { env, timeout: 60_000 }, (error, stdout, stderr) => {
      const status = error === null ? 0 : typeof error.code === "number" ? error.code : null;
      resolve({ status, stdout, stderr });
    });
  });
}

/** The running app's session, without the variables that only the WebDriver launch needs. */
function sessionOf(app: AppUnderTest): NodeJS.ProcessEnv {
  const launchOnly = new Set(["QUILLFRAME_AUTOMATION", "QF_APP_BINARY", "QF_EXIT_STATUS_FILE", "QF_APP_PID_FILE", "QF_APP_STDERR_FILE"]);
  return Object.fromEntries(Object.entries(app.env).filter(([name]) => !launchOnly.has(name)));
}

async function launchMain(name: string, args: string[] = []): Promise<{ app: AppUnderTest; main: string }> {
  const app = await launchApp(desktop, { name, args });
  running.push(app);
  const main = await app.driver.getWindowHandle();
  return { app, main };
}

async function mainViewShown(app: AppUnderTest): Promise<void> {
  await waitFor(async () => ((await app.driver.executeScript("return document.querySelector('.qf-main-view') !== null")) === true ? true : undefined), "the main view");
}

async function recordMainEvents(app: AppUnderTest): Promise<void> {
  await app.driver.executeScript(`
    const deliver = window.__quillframeEvent;
    window.__e2eEvents = [];
    window.__quillframeEvent = (name, payload) => { window.__e2eEvents.push(name); deliver(name, payload); };`);
}

async function mainEvents(app: AppUnderTest): Promise<string[]> {
  return (await app.driver.executeScript("return window.__e2eEvents")) as string[];
}

async function mainWindowVisible(app: AppUnderTest): Promise<unknown> {
  return (await app.invoke("plugin:window|is_visible", { label: "main" })).value;
}

/**
 * Checks that the capture opened exactly one overlay: one overlay window on the X screen, one
 * page showing it. Then cancels it and waits until the app has loaded its next standby overlay
 * page, seconds later, by which time a second capture would have shown itself: none may have.
 */
async function expectOneOverlayThenCancel(app: AppUnderTest, main: string): Promise<void> {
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

// Each test has a desktop of its own: its session bus must not still hold an earlier test's app,
// which would own the app's bus name.
beforeEach(async () => {
  desktop = await startDesktop();
});

afterEach(async () => {
  while (running.length > 0) await running.pop()?.stop();
  await desktop.stop();
});

describe("the command line", () => {
  it("a second launch brings the hidden main window back, then reports the running instance and exits 0", async () => {
    const { app } = await launchMain("second-launch");
    await mainViewShown(app);
    await waitFor(async () => ((await visibleWindows(desktop.display, MAIN_TITLE)).length === 1 ? true : undefined), "the main window");
    await requestWindowClose(desktop.display, MAIN_TITLE);
    await waitFor(async () => ((await mainWindowVisible(app)) === false ? true : undefined), "the main window to hide");

    const second = await runProgram([], sessionOf(app));

    expect(second.status).toBe(0);
    expect(second.stderr).toBe(`Quillframe is already running (pid ${await app.pid()}). Only one instance is allowed.\n`);
    expect(await mainWindowVisible(app)).toBe(true);
    expect(await visibleWindows(desktop.display, MAIN_TITLE)).toHaveLength(1);
    expect(app.exitStatus()).toBeUndefined();
  });

  it("--capture against the running app opens exactly one overlay", async () => {
    const { app, main } = await launchMain("capture-running");
    await mainViewShown(app);
    await awaitStandbyOverlay(app, main);
    await recordMainEvents(app);

    const asked = await runProgram(["--capture"], sessionOf(app));

    expect(asked).toEqual({ status: 0, stdout: "", stderr: "" });
    await expectOneOverlayThenCancel(app, main);
    expect((await mainEvents(app)).filter((name) => name === "tray-capture")).toHaveLength(1);
  });

  it("--capture with no running app starts it and opens exactly one overlay", async () => {
    const { app, main } = await launchMain("capture-first", ["--capture"]);

    await expectOneOverlayThenCancel(app, main);
    expect(app.exitStatus()).toBeUndefined();
  }, 120_000); // a first start, its page load and the capture in one test: slow on a busy machine

  it.each([
    [["--bogus"], "quillframe: unknown option '--bogus'"],
    [["--delay", "soon"], "quillframe: --delay needs a whole number of seconds from 1 to 3600, not 'soon'"],
    [["--show", "--capture"], "quillframe: --show cannot be combined with --capture or --delay"],
  ])("%j prints what is wrong and the usage, and exits 2 without starting", async (args, message) => {
    const runtime = join(desktop.root, "bad-option-runtime");
    mkdirSync(runtime, { recursive: true });
    const finished = await runProgram(args, { PATH: process.env.PATH, HOME: desktop.root, XDG_RUNTIME_DIR: runtime, DISPLAY: desktop.display, DBUS_SESSION_BUS_ADDRESS: desktop.dbusAddress });

    expect(finished.status).toBe(2);
    expect(finished.stdout).toBe("");
    expect(finished.stderr.startsWith(`${message}\n\nUsage: quillframe [--show | --capture | --delay SECONDS]\n`)).toBe(true);
    expect(readdirSync(runtime)).toEqual([]); // it never took the instance lock
    expect(await visibleWindows(desktop.display, MAIN_TITLE)).toEqual([]);
  });
});
