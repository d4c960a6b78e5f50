import { existsSync, readFileSync, readdirSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { join } from "node:path";
import { appEnvironment, lockFile, makeUserDirs, waitFor, type UserDirs } from "./support/app";
import { readClipboard } from "./support/clipboard";
import { desktopSession } from "./support/desktopSession";
import { runBinary } from "./support/direct";
import { awaitStandbyOverlay } from "./support/overlayPages";
import { testOutput } from "./support/paths";
import { requestWindowClose, screenshot, visibleWindows } from "./support/x11";
import { quietPeriod } from "./support/timeScale";

const session = desktopSession();

const launch = (name: string, env?: Record<string, string | undefined>, dirs?: UserDirs) => session.launch({ name, env, dirs });

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

describe("start-up", () => {
  it("opens the main window and renders the app page", async () => {
    const app = await launch("renders");
    expect(await app.driver.getTitle()).toBe("Quillframe");
    expect(await app.driver.getCurrentUrl()).toBe("quillframe://app/index.html?label=main");
    const rootChildren = await waitFor(async () => {
      const count = (await app.driver.executeScript("return document.getElementById('root').childElementCount")) as number;
      return count > 0 ? count : undefined;
    }, "the root view to render");
    expect(rootChildren).toBeGreaterThan(0);
    expect(await visibleWindows(session.desktop.display, "Quillframe")).toHaveLength(1);
    await screenshot(session.desktop.display, join(testOutput, "main-window.png"));
  });

  it("ends when its WebDriver session ends, also once its standby overlay window is loaded", async () => {
    const app = await launch("session-end");
    await awaitStandbyOverlay(app, await app.driver.getWindowHandle());
    await app.stop();
    expect(await app.waitForExit()).toBe(0);
    expect(await visibleWindows(session.desktop.display, "Quillframe")).toEqual([]);
  });

  it("refuses a second launch with the first instance's pid and exit status 0, opening no window", async () => {
    const app = await launch("second-launch");
    const pid = await app.pid();
    await waitFor(async () => ((await visibleWindows(session.desktop.display, "Quillframe")).length === 1 ? true : undefined), "main window");

    const second = await runBinary(appEnvironment(session.desktop, app.dirs));

    expect(second.status).toBe(0);
    expect(second.stderr).toBe(`Quillframe is already running (pid ${pid}). Only one instance is allowed.\n`);
    expect(await visibleWindows(session.desktop.display, "Quillframe")).toHaveLength(1);
    expect(readFileSync(lockFile(app.dirs), "utf8")).toBe(`${pid}\n`);
  });

  it("starts normally after the previous instance was killed with SIGKILL", async () => {
    const first = await launch("after-kill");
    const stalePid = await first.pid();
    process.kill(stalePid, "SIGKILL");
    await waitFor(() => (alive(stalePid) ? undefined : true), "the killed app to disappear");
    await first.stop();
    expect(readFileSync(lockFile(first.dirs), "utf8")).toBe(`${stalePid}\n`);

    const next = await launch("after-kill", undefined, first.dirs);
    const pid = await next.pid();
    expect(await next.driver.getTitle()).toBe("Quillframe");
    expect(pid).not.toBe(stalePid);
    expect(readFileSync(lockFile(next.dirs), "utf8")).toBe(`${pid}\n`);
  });

  it("leaves a GDK_BACKEND chosen by the user alone on a Wayland session", async () => {
    const dirs = makeUserDirs(session.desktop, "user-backend");
    // No compositor answers on this WAYLAND_DISPLAY: had the app replaced "wayland" with "x11"
    // it would have opened the X display; keeping the user's choice it cannot open any display.
    const run = await runBinary(
      appEnvironment(session.desktop, dirs, { WAYLAND_DISPLAY: "wayland-quillframe-test", GDK_BACKEND: "wayland" }),
    );
    expect(run.stderr).toContain("Quillframe could not open the display (DISPLAY=");
    expect(run.status).toBe(1);
    expect(existsSync(lockFile(dirs))).toBe(false);
  });

  it("selects the X11 backend on a Wayland session when GDK_BACKEND is unset", async () => {
    const app = await launch("x11-on-wayland", { WAYLAND_DISPLAY: "wayland-quillframe-test", GDK_BACKEND: undefined });
    const pid = await app.pid();
    await app.driver.getTitle();
    const webProcessEnv = await waitFor(() => childEnvironment(pid, "WebKitWebProcess"), "the web process");
    expect(webProcessEnv.get("GDK_BACKEND")).toBe("x11");
  });
});

function childEnvironment(parentPid: number, name: string): Map<string, string> | undefined {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid !== parentPid || !readFileSync(`/proc/${entry}/cmdline`, "utf8").includes(name)) continue;
      const pairs = readFileSync(`/proc/${entry}/environ`, "utf8").split("\0").filter(Boolean);
      return new Map(pairs.map((pair) => [pair.slice(0, pair.indexOf("=")), pair.slice(pair.indexOf("=") + 1)]));
    } catch {
      // the process ended while we looked
    }
  }
  return undefined;
}

describe("windows and exit", () => {
  it("hides the main window on close and keeps running", async () => {
    const app = await launch("close-hides");
    const pid = await app.pid();
    await waitFor(async () => ((await visibleWindows(session.desktop.display, "Quillframe")).length === 1 ? true : undefined), "main window");

    await requestWindowClose(session.desktop.display, "Quillframe");

    await waitFor(async () => ((await visibleWindows(session.desktop.display, "Quillframe")).length === 0 ? true : undefined), "the window to hide");
    expect(alive(pid)).toBe(true);
    expect(app.exitStatus()).toBeUndefined();
    expect(await app.invoke("plugin:window|is_visible", { label: "main" })).toEqual({ ok: true, value: false });
  });

  it("exits with status 0 on quit_app and removes the lock file", async () => {
    const app = await launch("quit");
    await app.pid();
    expect(existsSync(lockFile(app.dirs))).toBe(true);

    await app.send("quit_app");

    expect(await app.waitForExit()).toBe(0);
    expect(existsSync(lockFile(app.dirs))).toBe(false);
  });

  it("ends the whole process when the crash-report window is closed", async () => {
    const app = await launch("crash-window");
    await app.pid();
    const created = await app.invoke("plugin:window|create", {
      label: "crash-report",
      url: "index.html?mode=crash",
      title: "Quillframe crash report",
      width: 480,
      height: 360,
    });
    expect(created).toEqual({ ok: true, value: null });
    await waitFor(async () => ((await visibleWindows(session.desktop.display, "Quillframe crash report")).length === 1 ? true : undefined), "crash window");

    await requestWindowClose(session.desktop.display, "Quillframe crash report");

    expect(await app.waitForExit()).toBe(0);
    expect(existsSync(lockFile(app.dirs))).toBe(false);
  });

  it("closes an overlay window normally and refuses labels outside the permitted three", async () => {
    const app = await launch("overlay-window");
    const created = await app.invoke("plugin:window|create", { label: "capture-overlay", url: "index.html?mode=overlay", title: "Quillframe overlay" });
    expect(created.ok).toBe(true);
    await waitFor(async () => ((await visibleWindows(session.desktop.display, "Quillframe overlay")).length === 1 ? true : undefined), "overlay");

    await requestWindowClose(session.desktop.display, "Quillframe overlay");

    await waitFor(async () => ((await app.invoke("plugin:window|exists", { label: "capture-overlay" })).value === false ? true : undefined), "overlay to close");
    expect(await app.invoke("plugin:window|create", { label: "settings" })).toEqual({
      ok: false,
      error: "Window label `settings` is not permitted",
    });
  });

  it("keeps a hidden window hidden when it is asked for focus; showing it is show's job", async () => {
    const app = await launch("focus-hidden");
    const created = await app.invoke("plugin:window|create", { label: "capture-overlay", url: "index.html?mode=overlay", title: "Quillframe hidden", visible: false });
    expect(created).toEqual({ ok: true, value: null });

    expect(await app.invoke("plugin:window|set_focus", { label: "capture-overlay" })).toEqual({ ok: true, value: null });
    await quietPeriod(500);
    expect(await app.invoke("plugin:window|is_visible", { label: "capture-overlay" })).toEqual({ ok: true, value: false });
    expect(await visibleWindows(session.desktop.display, "Quillframe hidden")).toHaveLength(0);

    await app.invoke("plugin:window|show", { label: "capture-overlay" });
    await app.invoke("plugin:window|set_focus", { label: "capture-overlay" });
    await waitFor(async () => ((await visibleWindows(session.desktop.display, "Quillframe hidden")).length === 1 ? true : undefined), "the shown window");
  });

  it("refuses sizes and positions beyond what a window can take instead of wrapping them", async () => {
    const app = await launch("window-ranges");
    const cases: [string, Record<string, unknown>, string][] = [
      ["plugin:window|set_size", { width: 1e12, height: 10 }, "`width` and `height` are out of range"],
      ["plugin:window|set_position", { x: 0, y: -1e15 }, "`x` and `y` are out of range"],
      ["plugin:window|create", { label: "capture-overlay", width: 2 ** 40 }, "`width` is out of range"],
      ["plugin:window|create", { label: "capture-overlay", x: 2 ** 33, y: 0 }, "`x` and `y` are out of range"],
    ];
    for (const [cmd, args, error] of cases) {
      expect(await app.invoke(cmd, args), cmd).toEqual({ ok: false, error });
    }
    expect(await app.invoke("plugin:window|exists", { label: "capture-overlay" })).toEqual({ ok: true, value: false });
    expect(await app.invoke("plugin:window|set_size", { width: 900, height: 600 })).toEqual({ ok: true, value: null });
  });

  it("refuses window sizes no screen can show and stays responsive", async () => {
    const app = await launch("window-too-large");
    const [width, height] = [1280, 800]; // the test screen
    for (const side of [16000, 32767, 65536, 2 ** 31 - 1]) {
      expect(await app.invoke("plugin:window|set_size", { width: side, height: side }), String(side)).toEqual({
        ok: false,
        error: `The window size ${side} × ${side} is larger than the screen can show (at most ${width} × ${height})`,
      });
    }
    expect(await app.invoke("plugin:window|create", { label: "capture-overlay", width: 32767, height: 10 })).toEqual({
      ok: false,
      error: "The window size 32767 × 10 is larger than the screen can show (at most 32000 × 32000)",
    });
    expect(await app.invoke("plugin:window|set_size", { width, height })).toEqual({ ok: true, value: null });
    await waitFor(async () => {
      const size = (await app.invoke("plugin:window|inner_size")).value as { width: number; height: number };
      return size.width === width && size.height === height ? true : undefined;
    }, "the window at the screen's size");
  });
});

describe("storage", () => {
  it("keeps the pages' local storage under the app data directory across restarts", async () => {
    const first = await launch("storage");
    await first.driver.executeScript(`localStorage.setItem("quillframe.e2e", "kept")`);
    await first.send("quit_app");
    expect(await first.waitForExit()).toBe(0);
    await first.stop();
    expect(existsSync(join(first.dirs.data, "org.quillframe.Quillframe", "webview"))).toBe(true);

    const second = await launch("storage", undefined, first.dirs);
    expect(await second.driver.executeScript(`return localStorage.getItem("quillframe.e2e")`)).toBe("kept");
  });
});

describe("command channel", () => {
  it("refuses unknown commands and malformed arguments with the shell's texts", async () => {
    const app = await launch("channel-errors");
    const cases: Array<[string, Record<string, unknown>, string]> = [
      ["no_such_command", {}, "Unknown command `no_such_command`: Quillframe has no such command"],
      ["set_windows_print_override", {}, "invalid args `enabled` for command `set_windows_print_override`: missing required key `enabled`"],
      ["set_windows_print_override", { enabled: "yes" }, "invalid args `enabled` for command `set_windows_print_override`: expected a boolean, found a string"],
      ["open_screen_recording_settings", {}, "errors.platform.screen_recording_settings_are_only_available_on"],
    ];
    for (const [cmd, args, error] of cases) {
      expect(await app.invoke(cmd, args), cmd).toEqual({ ok: false, error });
    }
    expect(await app.invoke("set_windows_print_override", { enabled: true })).toEqual({ ok: true, value: null });
  });

  it("refuses a message without the app's token, as a foreign page would send it", async () => {
    const app = await launch("no-token");
    const reply = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       window.webkit.messageHandlers.quillframe.postMessage({ token: "guess", cmd: "quit_app", args: {} })
         .then(() => done("accepted"), (error) => done(error.message));`,
    );
    expect(reply).toBe("Command refused: the request did not come from a Quillframe page");
    expect(app.exitStatus()).toBeUndefined();
  });

  it("calls a message whose argument holds a lone UTF-16 surrogate malformed, not foreign", async () => {
    const app = await launch("lone-surrogate");
    const replies = await app.driver.executeAsyncScript(
      `const done = arguments[0];
       const send = (text) => window.webkit.messageHandlers.quillframe
         .postMessage({ token: window.__QUILLFRAME_BRIDGE__.token, label: "main", cmd: "plugin:clipboard-manager|write_text", args: { text } })
         .then(() => "accepted", (error) => error.message);
       Promise.all([send("a" + String.fromCharCode(0xd800) + "b"), send(String.fromCharCode(0xdc00)), send("\u{1F600}")]).then(done);`,
    );
    const malformed = "Malformed command request: an argument holds a lone UTF-16 surrogate, which is not valid Unicode text";
    expect(replies).toEqual([malformed, malformed, "accepted"]);
    expect((await readClipboard(session.desktop.display, "UTF8_STRING")).stdout.toString("utf8")).toBe("\u{1F600}");
  });

  it("never loads a web origin, neither as the window's page nor in a frame", async () => {
    const requests: string[] = [];
    const server: Server = createServer((request, response) => {
      requests.push(request.url ?? "");
      response.end("<script>window.webkit.messageHandlers.quillframe.postMessage({cmd:'quit_app'})</script>");
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    const address = server.address();
    const port = typeof address === "object" && address !== null ? address.port : 0;
    try {
      const app = await launch("navigation");
      await app.driver.executeScript(
        `const frame = document.createElement("iframe");
         frame.src = arguments[0] + "/framed.html";
         document.body.appendChild(frame);
         window.location.href = arguments[0] + "/foreign.html";`,
        `http://127.0.0.1:${port}`,
      );
      await quietPeriod(1000);
      expect(await app.driver.getCurrentUrl()).toBe("quillframe://app/index.html?label=main");
      expect(requests).toEqual([]);
      expect(app.exitStatus()).toBeUndefined();
    } finally {
      server.close();
    }
  });
});
