import { captureModeFor, capturePolicyFor, DEFAULT_CAPTURE_ENVIRONMENT, normalizeCaptureEnvironment } from "./captureEnvironment";
import { captureFailureMessage, PORTAL_BUSY_HINT, PORTAL_DENIED_HINT, SYSTEM_TOOL_HINT } from "./captureHints";

const GNOME_WAYLAND = {
  os: "linux", isWayland: true, screenRecording: "unsupported", desktop: "ubuntu:gnome", screenshotPortal: "unknown", trayMayBeInvisible: true,
} as const;

describe("normalising the capture environment", () => {
  it("keeps a well-formed record as it is", () => {
    expect(normalizeCaptureEnvironment(GNOME_WAYLAND)).toEqual(GNOME_WAYLAND);
  });

  it.each([null, undefined, "linux", 42, [], {}])("turns %j into the default record", (raw) => {
    expect(normalizeCaptureEnvironment(raw)).toEqual(DEFAULT_CAPTURE_ENVIRONMENT);
  });

  it("gives unexpected members their safe values", () => {
    expect(
      normalizeCaptureEnvironment({
        os: "", isWayland: "yes", screenRecording: "maybe", desktop: 7, screenshotPortal: "GRANTED", trayMayBeInvisible: 1,
      }),
    ).toEqual(DEFAULT_CAPTURE_ENVIRONMENT);
    expect(normalizeCaptureEnvironment({ screenRecording: "denied", screenshotPortal: "denied" })).toMatchObject({
      screenRecording: "denied",
      screenshotPortal: "denied",
    });
  });
});

describe("capture policy and mode", () => {
  it.each([
    [{ os: "linux", isWayland: false, screenshotPortal: "unsupported" }, true, false],
    [{ os: "linux", isWayland: true, screenshotPortal: "unknown" }, false, true],
    [{ os: "linux", isWayland: true, screenshotPortal: "granted" }, true, true],
    [{ os: "unknown", isWayland: true, screenshotPortal: "unknown" }, true, false],
  ] as const)("%j hides the window first: %s, one-shot: %s", (given, hide, oneShot) => {
    expect(capturePolicyFor({ ...DEFAULT_CAPTURE_ENVIRONMENT, ...given })).toEqual({
      hideMainWindowBeforeCapture: hide,
      preferOneShotDesktopCapture: oneShot,
    });
  });

  it.each([
    [true, "quillframe-overlay"],
    [undefined, "quillframe-overlay"],
    [false, "system-ui"],
  ] as const)("overrideSystemScreenshotUi %s → %s", (setting, mode) => {
    expect(captureModeFor(setting)).toBe(mode);
  });
});

describe("hints for failed captures", () => {
  it.each([
    ["wayland_screenshot_denied", true, PORTAL_DENIED_HINT],
    ["wayland_screenshot_busy", true, PORTAL_BUSY_HINT],
    ["system_screenshot_unavailable", true, SYSTEM_TOOL_HINT],
    ["system_screenshot_unavailable", false, SYSTEM_TOOL_HINT],
    ["portal: wayland_screenshot_denied by user", true, PORTAL_DENIED_HINT],
    ["wayland_screenshot_denied", false, "wayland_screenshot_denied"],
    ["wayland_screenshot_busy", false, "wayland_screenshot_busy"],
    ["wayland_screenshot_failed", true, "wayland_screenshot_failed"],
    ["errors.capture.no_monitor_available_for_capture", true, "errors.capture.no_monitor_available_for_capture"],
  ])("%s on Wayland %s shows %s", (key, isWayland, shown) => {
    expect(captureFailureMessage({ key }, isWayland)).toEqual({ key: shown });
  });

  it("shows any other error with its parameters", () => {
    const error = { key: "errors.invalidPngBase64", params: { error: "bad padding" } };
    expect(captureFailureMessage(error, true)).toBe(error);
  });
});
