import { DEFAULT_CAPTURE_ENVIRONMENT, type CaptureEnvironment } from "../../capture/captureEnvironment";
import { PORTAL_BUSY_HINT, PORTAL_DENIED_HINT, SYSTEM_TOOL_HINT } from "../../capture/captureHints";
import type { CaptureStartResult } from "../../capture/captureStart";
import { fail, ok, type Result } from "../../services/result";
import { createTestKit, fakeImage } from "./editorStoreTestKit";
import type { CapturePort } from "./ports";

const WAYLAND: CaptureEnvironment = { ...DEFAULT_CAPTURE_ENVIRONMENT, os: "linux", isWayland: true, desktop: "gnome" };
const X11: CaptureEnvironment = { ...DEFAULT_CAPTURE_ENVIRONMENT, os: "linux", desktop: "xfce" };

interface Script {
  environments?: Result<CaptureEnvironment>[];
  start?: Result<CaptureStartResult>;
}

/** A capture port that answers from a script and logs every call, with the status seen at that moment. */
function captureKit(script: Script, settings: { showAppAfterCapture?: boolean; overrideSystemScreenshotUi?: boolean; delayMs?: number } = {}) {
  const log: string[] = [];
  const environments = [...(script.environments ?? [ok(X11), ok(X11)])];
  const kit = createTestKit({
    capture: {
      getCaptureEnvironment: async () => {
        log.push("environment");
        return environments.shift() ?? ok(X11);
      },
      startFullscreenCapture: async (options) => {
        log.push(`start:${JSON.stringify(options)} status=${kit.store.getState().statusMessage?.key}`);
        return script.start ?? ok({ mode: "overlay-opened" });
      },
      revealMainWindow: async () => void log.push("reveal"),
    } satisfies CapturePort,
  });
  kit.store.setState({ settings: { ...kit.store.getState().settings, ...settings } });
  return { kit, log, state: () => kit.store.getState() };
}

describe("startInteractiveCapture", () => {
  it("announces the capture, reads the environment, opens the overlay and asks for a region", async () => {
    const { log, state } = captureKit({});
    await state().startInteractiveCapture();
    expect(log).toEqual([
      "environment",
      'start:{"overrideSystemScreenshotUi":true} status=status.preparing_capture',
      "environment",
    ]);
    expect(state().statusMessage).toEqual({ key: "status.select_a_region_on_your_screen" });
    expect(state().captureEnvironment).toEqual(X11);
  });

  it("passes the setting that keeps the system screenshot window", async () => {
    const { log, state } = captureKit({}, { overrideSystemScreenshotUi: false });
    await state().startInteractiveCapture();
    expect(log[1]).toContain('{"overrideSystemScreenshotUi":false}');
  });

  it.each([
    [true, ["environment", "start", "environment", "reveal"]],
    [false, ["environment", "start", "environment"]],
  ])("loads an inline image with its status, revealing the window when showAppAfterCapture is %s", async (show, calls) => {
    const dataUrl = fakeImage(800, 600);
    const { log, state } = captureKit({ start: ok({ mode: "inline", dataUrl }) }, { showAppAfterCapture: show });
    await state().startInteractiveCapture();
    expect(state()).toMatchObject({
      imageDataUrl: dataUrl,
      imageNaturalWidth: 800,
      statusMessage: { key: "status.full_screen_captured" },
    });
    expect(log.map((entry) => entry.split(":")[0])).toEqual(calls);
  });

  it.each([
    ["wayland_screenshot_denied", WAYLAND, PORTAL_DENIED_HINT],
    ["wayland_screenshot_busy", WAYLAND, PORTAL_BUSY_HINT],
    ["system_screenshot_unavailable", X11, SYSTEM_TOOL_HINT],
    ["wayland_screenshot_denied", X11, "wayland_screenshot_denied"],
    ["Overlay window timeout", WAYLAND, "Overlay window timeout"],
  ])("a failure %s on %j shows its status and reveals the main window", async (key, environment, shown) => {
    const { log, state } = captureKit({ environments: [ok(environment)], start: fail(key) });
    await state().startInteractiveCapture();
    expect(state().statusMessage).toEqual({ key: shown });
    expect(log.at(-1)).toBe("reveal");
    expect(log.filter((entry) => entry === "environment")).toHaveLength(1);
  });

  it("a failed environment read becomes the status, keeps the known environment and the capture goes on", async () => {
    const { log, state } = captureKit({ environments: [fail("Failed to read capture environment"), ok(X11)] });
    state().setStatusMessage(null);
    await state().refreshCaptureEnvironment();
    expect(state().statusMessage).toEqual({ key: "Failed to read capture environment" });
    expect(state().captureEnvironment).toBeNull();

    await state().refreshCaptureEnvironment();
    expect(state().captureEnvironment).toEqual(X11);
    expect(log).toEqual(["environment", "environment"]);
  });
});

describe("captureDelayed", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("announces the delay in seconds and starts the capture once it has passed", async () => {
    const { log, state } = captureKit({}, { delayMs: 3000 });
    const done = state().captureDelayed();
    expect(state().statusMessage).toEqual({ key: "status.capturing_in_seconds_s", params: { seconds: 3 } });
    await vi.advanceTimersByTimeAsync(2999);
    expect(log).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(log[0]).toBe("environment");
    expect(state().statusMessage).toEqual({ key: "status.select_a_region_on_your_screen" });
  });

  it("waits a delay the request names instead of the user's setting", async () => {
    const { log, state } = captureKit({}, { delayMs: 3000 });
    const done = state().captureDelayed(7000);
    expect(state().statusMessage).toEqual({ key: "status.capturing_in_seconds_s", params: { seconds: 7 } });
    await vi.advanceTimersByTimeAsync(6999);
    expect(log).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(log[0]).toBe("environment");
  });

  it("with no delay starts on the next turn", async () => {
    const { log, state } = captureKit({}, { delayMs: 0 });
    const done = state().captureDelayed();
    expect(state().statusMessage).toEqual({ key: "status.capturing_in_seconds_s", params: { seconds: 0 } });
    await vi.advanceTimersByTimeAsync(0);
    await done;
    expect(log).toHaveLength(3);
  });
});
