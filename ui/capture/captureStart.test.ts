import { fail, ok } from "../services/result";
import { DEFAULT_CAPTURE_ENVIRONMENT, type CaptureEnvironment } from "./captureEnvironment";
import { rejectWith, scriptedChannel, type ScriptedChannel } from "./captureTestKit";
import { createCaptureWindowService, type ClipboardWatcherControl } from "./captureWindowService";
import { OVERLAY_WINDOW_OPTIONS } from "./overlayWindow";
import { PLACEHOLDER_PNG_BASE64 } from "./pngPayload";

const PAYLOAD = "iVBORw0KGgoAAAANSUhEUg==";
const X11: CaptureEnvironment = { ...DEFAULT_CAPTURE_ENVIRONMENT, os: "linux", desktop: "xfce" };
const WAYLAND_UNGRANTED: CaptureEnvironment = { ...X11, isWayland: true, desktop: "gnome", screenshotPortal: "unknown" };
const MONITOR = { name: "Xvfb", x: 0, y: 0, width: 1280, height: 800, scaleFactor: 1, isPrimary: true };

type Replies = Parameters<typeof scriptedChannel>[0];

/**
 * A desktop with one 1280 × 800 monitor where every step works, and where the core leaves the
 * overlay window to the page (as on Wayland); `overrides` replace single replies.
 */
function desktop(overrides: Replies = {}): ScriptedChannel {
  let overlayExists = false;
  return scriptedChannel({
    capture_into_overlay: () => ({ width: 1280, height: 800, overlayShown: false }),
    capture_via_system_ui: () => PAYLOAD,
    get_virtual_desktop_bounds: () => ({ x: 0, y: 0, width: 1280, height: 800 }),
    "plugin:window|available_monitors": () => [MONITOR],
    "plugin:window|create": () => void (overlayExists = true),
    "plugin:window|exists": () => overlayExists,
    "plugin:window|is_visible": () => true,
    ...overrides,
  });
}

function serviceOn(channel: ScriptedChannel, environment: CaptureEnvironment | null = X11, extra: { ratio?: number; watcher?: ClipboardWatcherControl } = {}) {
  return createCaptureWindowService({
    channel,
    readEnvironment: async () => (environment === null ? fail("Failed to read capture environment") : ok(environment)),
    revealMainWindow: async () => void channel.calls.push(["reveal", null]),
    sleep: channel.sleep,
    devicePixelRatio: () => extra.ratio ?? 1,
    screenSize: () => ({ width: 1280, height: 800 }),
    ...(extra.watcher === undefined ? {} : { clipboardWatcher: extra.watcher }),
  });
}

const OPEN_AND_SHOW = [
  "plugin:window|create",
  "plugin:window|exists",
  "plugin:window|set_size",
  "plugin:window|set_position",
  "plugin:window|set_always_on_top",
];
const SHOW_AND_FOCUS = ["plugin:window|show", "plugin:window|set_focus", "sleep:50", "plugin:window|set_focus"];

describe("startFullscreenCapture with the overlay", () => {
  it("on X11 hides the main window and is done once the core has grabbed the desktop and opened the overlay over it", async () => {
    const channel = desktop({ capture_into_overlay: () => ({ width: 1280, height: 800, overlayShown: true }) });
    const started = await serviceOn(channel).startFullscreenCapture({ overrideSystemScreenshotUi: true });

    expect(started).toEqual({ ok: true, data: { mode: "overlay-opened" } });
    expect(channel.names()).toEqual(["plugin:window|is_visible", "plugin:window|hide", "sleep:250", "capture_into_overlay"]);
    expect(channel.argsOf("plugin:window|hide")).toEqual({ label: "main" });
  });

  it("when the core leaves the overlay to the page, opens it over the desktop, full screen on one monitor", async () => {
    const channel = desktop();
    const started = await serviceOn(channel).startFullscreenCapture({ overrideSystemScreenshotUi: true });

    expect(started).toEqual({ ok: true, data: { mode: "overlay-opened" } });
    expect(channel.names()).toEqual([
      "plugin:window|is_visible", "plugin:window|hide", "sleep:250", "capture_into_overlay", "plugin:window|exists",
      "get_virtual_desktop_bounds", "plugin:window|available_monitors",
      ...OPEN_AND_SHOW, "plugin:window|set_fullscreen", ...SHOW_AND_FOCUS,
    ]);
    expect(channel.names()).not.toContain("set_pending_capture");
    expect(channel.argsOf("plugin:window|create")).toEqual({ ...OVERLAY_WINDOW_OPTIONS, x: 0, y: 0, width: 1280, height: 800 });
    expect(channel.argsOf("plugin:window|set_size")).toEqual({ label: "capture-overlay", width: 1280, height: 800, physical: true });
    expect(channel.argsOf("plugin:window|set_position")).toEqual({ label: "capture-overlay", x: 0, y: 0, physical: true });
    expect(channel.argsOf("plugin:window|set_fullscreen")).toEqual({ label: "capture-overlay", value: true });
  });

  it("on Wayland without a portal grant keeps the main window up for the portal and hides it after the capture", async () => {
    const channel = desktop();
    await serviceOn(channel, WAYLAND_UNGRANTED).startFullscreenCapture({});

    expect(channel.names().slice(0, 8)).toEqual([
      "plugin:window|unminimize", "plugin:window|show", "plugin:window|set_focus", "sleep:100",
      "capture_into_overlay", "plugin:window|hide", "plugin:window|exists",
      // The core's X11 bounds are not asked on Wayland.
      "plugin:window|available_monitors",
    ]);
  });

  it("on Wayland with the portal granted hides the main window first", async () => {
    const channel = desktop();
    await serviceOn(channel, { ...WAYLAND_UNGRANTED, screenshotPortal: "granted" }).startFullscreenCapture({});
    expect(channel.names().slice(0, 4)).toEqual(["plugin:window|is_visible", "plugin:window|hide", "sleep:250", "capture_into_overlay"]);
  });

  it.each([
    ["hidden (in the tray)", () => false, ["plugin:window|is_visible", "plugin:window|hide", "capture_into_overlay"]],
    ["showing", () => true, ["plugin:window|is_visible", "plugin:window|hide", "sleep:250", "capture_into_overlay"]],
    ["of unknown visibility", rejectWith("No window labelled `main`"), ["plugin:window|is_visible", "plugin:window|hide", "sleep:250", "capture_into_overlay"]],
  ])("waits for the main window to vanish only when it was not already hidden: %s", async (_state, isVisible, steps) => {
    const channel = desktop({ "plugin:window|is_visible": isVisible });
    await serviceOn(channel).startFullscreenCapture({});
    expect(channel.names().slice(0, steps.length)).toEqual(steps);
    expect(channel.argsOf("plugin:window|is_visible")).toEqual({ label: "main" });
  });

  it("treats an environment that cannot be read as the default one and still captures", async () => {
    const channel = desktop();
    expect(await serviceOn(channel, null).startFullscreenCapture({})).toEqual({ ok: true, data: { mode: "overlay-opened" } });
    expect(channel.names().slice(0, 3)).toEqual(["plugin:window|is_visible", "plugin:window|hide", "sleep:250"]);
  });

  it("covers two monitors with one window and does not switch it to full screen", async () => {
    const right = { ...MONITOR, name: "right", x: 1280, width: 1920, height: 1080 };
    const channel = desktop({
      get_virtual_desktop_bounds: rejectWith("errors.capture.no_monitor_available_for_capture"),
      "plugin:window|available_monitors": () => [MONITOR, right],
    });
    await serviceOn(channel).startFullscreenCapture({});
    expect(channel.argsOf("plugin:window|create")).toMatchObject({ x: 0, y: 0, width: 3200, height: 1080 });
    expect(channel.names()).not.toContain("plugin:window|set_fullscreen");
  });

  it("at a device pixel ratio of 2 creates a 1920 × 1080 window and then sets its physical size to 3840 × 2160", async () => {
    const channel = desktop({ get_virtual_desktop_bounds: () => ({ x: 0, y: 0, width: 3840, height: 2160 }) });
    await serviceOn(channel, X11, { ratio: 2 }).startFullscreenCapture({});
    expect(channel.argsOf("plugin:window|create")).toMatchObject({ width: 1920, height: 1080 });
    expect(channel.argsOf("plugin:window|set_size")).toEqual({ label: "capture-overlay", width: 3840, height: 2160, physical: true });
  });

  it("sizes the overlay in logical pixels from the current monitor when nothing else is known", async () => {
    const channel = desktop({
      capture_into_overlay: () => ({ overlayShown: false }),
      get_virtual_desktop_bounds: rejectWith("no bounds"),
      "plugin:window|available_monitors": rejectWith("no monitors"),
      "plugin:window|current_monitor": () => ({ x: 0, y: 0, width: 2560, height: 1600, scaleFactor: 2 }),
    });
    await serviceOn(channel, X11, { ratio: 2 }).startFullscreenCapture({});
    expect(channel.argsOf("plugin:window|create")).toMatchObject({ width: 1280, height: 800 });
    expect(channel.argsOf("plugin:window|set_size")).toEqual({ label: "capture-overlay", width: 1280, height: 800, physical: false });
    // The monitor count failed too: it counts as none, so the window is not a multi-monitor one.
    expect(channel.names()).toContain("plugin:window|set_fullscreen");
  });

  it("closes an overlay left from an earlier capture before creating the new one", async () => {
    let exists = true;
    const channel = desktop({
      "plugin:window|exists": () => exists,
      "plugin:window|close": () => void (exists = false),
      "plugin:window|create": () => void (exists = true),
    });
    await serviceOn(channel).startFullscreenCapture({});
    const names = channel.names();
    expect(names.slice(names.indexOf("plugin:window|close"), names.indexOf("plugin:window|close") + 2)).toEqual([
      "plugin:window|close", "sleep:50",
    ]);
    expect(names.indexOf("plugin:window|close")).toBeLessThan(names.indexOf("plugin:window|create"));
  });
});

describe("startFullscreenCapture failures", () => {
  it.each([
    ["the capture", { capture_into_overlay: rejectWith("wayland_screenshot_denied") }, { key: "wayland_screenshot_denied" }, "capture_into_overlay"],
    [
      "the capture (encoded message)",
      { capture_into_overlay: rejectWith('{"key":"errors.capture.no_monitor_available_for_capture","params":{"count":0}}') },
      { key: "errors.capture.no_monitor_available_for_capture", params: { count: 0 } },
      "capture_into_overlay",
    ],
    ["the capture (no text)", { capture_into_overlay: () => Promise.reject(new Error("")) }, { key: "Capture failed" }, "capture_into_overlay"],
    ["looking for a leftover overlay", { "plugin:window|exists": () => Promise.reject(new Error("")) }, { key: "Failed to open capture overlay" }, "plugin:window|exists"],
    ["the overlay window (shell text)", { "plugin:window|create": rejectWith("A window labelled `capture-overlay` already exists") }, { key: "A window labelled `capture-overlay` already exists" }, "plugin:window|create"],
    ["the overlay window (no text)", { "plugin:window|create": () => Promise.reject(new Error("")) }, { key: "Overlay create failed" }, "plugin:window|create"],
    ["a window that is not there after creation", { "plugin:window|exists": () => false }, { key: "Capture overlay window was not created" }, "plugin:window|exists"],
  ])("a failure of %s shows the main window again and reports it", async (_, overrides, error, lastStep) => {
    const channel = desktop(overrides);
    expect(await serviceOn(channel).startFullscreenCapture({})).toEqual({ ok: false, error });
    const names = channel.names();
    expect(names.at(-1)).toBe("reveal");
    expect(names.at(-2)).toBe(lastStep);
  });

  it("closes an overlay whose placement failed, so no half-placed window stays over the desktop", async () => {
    const channel = desktop({ "plugin:window|set_always_on_top": rejectWith("No window labelled `capture-overlay`") });
    expect(await serviceOn(channel).startFullscreenCapture({})).toEqual({ ok: false, error: { key: "No window labelled `capture-overlay`" } });
    const names = channel.names();
    expect(names.slice(names.indexOf("plugin:window|set_size"))).toEqual([
      "plugin:window|set_size", "plugin:window|set_position", "plugin:window|set_always_on_top", "plugin:window|set_fullscreen",
      "plugin:window|show", "plugin:window|set_focus", "plugin:window|close", "reveal",
    ]);
    expect(channel.argsOf("plugin:window|close")).toEqual({ label: "capture-overlay" });
  });

  it("gives up on an overlay the shell has not reported within 8000 ms", async () => {
    vi.useFakeTimers();
    try {
      const channel = desktop({ "plugin:window|create": () => new Promise(() => undefined) });
      let settled: unknown = undefined;
      void serviceOn(channel).startFullscreenCapture({}).then((result) => (settled = result));
      await vi.advanceTimersByTimeAsync(7999);
      expect(settled).toBeUndefined();
      await vi.advanceTimersByTimeAsync(1);
      expect(settled).toEqual({ ok: false, error: { key: "Overlay window timeout" } });
      expect(channel.names().at(-1)).toBe("reveal");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("startFullscreenCapture with the desktop's own tool", () => {
  function watcher(channel: ScriptedChannel): ClipboardWatcherControl {
    return {
      suspend: () => void channel.calls.push(["watcher:suspend", null]),
      resume: () => void channel.calls.push(["watcher:resume", null]),
      noteOwnFromCurrentClipboard: () => void channel.calls.push(["watcher:noteOwn", null]),
    };
  }

  it("pauses the clipboard watcher, hides the window and returns the tool's image for the editor", async () => {
    const channel = desktop();
    const started = await serviceOn(channel, X11, { watcher: watcher(channel) }).startFullscreenCapture({ overrideSystemScreenshotUi: false });
    expect(started).toEqual({ ok: true, data: { mode: "inline", dataUrl: `data:image/png;base64,${PAYLOAD}` } });
    expect(channel.names()).toEqual([
      "watcher:suspend", "plugin:window|hide", "sleep:150", "capture_via_system_ui", "watcher:noteOwn", "watcher:resume",
    ]);
  });

  it("on failure shows the main window, reports the code and still resumes the watcher", async () => {
    const channel = desktop({ capture_via_system_ui: rejectWith("system_screenshot_unavailable") });
    const started = await serviceOn(channel, X11, { watcher: watcher(channel) }).startFullscreenCapture({ overrideSystemScreenshotUi: false });
    expect(started).toEqual({ ok: false, error: { key: "system_screenshot_unavailable" } });
    expect(channel.names()).toEqual(["watcher:suspend", "plugin:window|hide", "sleep:150", "capture_via_system_ui", "reveal", "watcher:resume"]);
  });
});

it("outside the desktop shell returns the placeholder capture for the editor", async () => {
  const channel = scriptedChannel({}, { shell: false });
  const started = await serviceOn(channel).startFullscreenCapture({});
  expect(started).toEqual({ ok: true, data: { mode: "inline", dataUrl: `data:image/png;base64,${PLACEHOLDER_PNG_BASE64}` } });
  expect(channel.calls).toEqual([]);
});
