import { createCaptureEnvironmentService } from "./captureEnvironmentService";
import { DEFAULT_CAPTURE_ENVIRONMENT } from "./captureEnvironment";
import { createCaptureService } from "./captureService";
import { rejectWith, scriptedChannel } from "./captureTestKit";
import { PLACEHOLDER_PNG_BASE64 } from "./pngPayload";

const PAYLOAD = "iVBORw0KGgo=";

describe("captureService", () => {
  it("answers the core's PNG payload", async () => {
    const service = createCaptureService(scriptedChannel({ capture_full: () => PAYLOAD, capture_via_system_ui: () => PAYLOAD }));
    expect(await service.captureFullScreen()).toEqual({ ok: true, data: PAYLOAD });
    expect(await service.captureViaSystemUi()).toEqual({ ok: true, data: PAYLOAD });
  });

  it.each([[""], ["  \n"], [null], [42]])("refuses an empty reply %j", async (reply) => {
    const service = createCaptureService(scriptedChannel({ capture_full: () => reply, capture_via_system_ui: () => reply }));
    const empty = { ok: false, error: { key: "errors.capture_returned_empty_image" } };
    expect(await service.captureFullScreen()).toEqual(empty);
    expect(await service.captureViaSystemUi()).toEqual(empty);
  });

  it.each([
    ["a catalogue key", rejectWith("errors.capture.no_monitor_available_for_capture"), { key: "errors.capture.no_monitor_available_for_capture" }],
    ["an encoded message", rejectWith('{"key":"errors.invalidPngBase64","params":{"error":"bad"}}'), { key: "errors.invalidPngBase64", params: { error: "bad" } }],
    ["a plain sentence", rejectWith("X11 connection lost"), { key: "X11 connection lost" }],
    ["an error without text", () => Promise.reject(new Error("")), { key: "Capture failed" }],
  ])("decodes %s from capture_full", async (_, reply, error) => {
    const service = createCaptureService(scriptedChannel({ capture_full: reply }));
    expect(await service.captureFullScreen()).toEqual({ ok: false, error });
  });

  it("reads the core's answer to capture_into_overlay; anything malformed counts as nothing known and no overlay shown", async () => {
    const shown = createCaptureService(scriptedChannel({ capture_into_overlay: () => ({ width: 3840, height: 2160, overlayShown: true }) }));
    expect(await shown.captureIntoOverlay()).toEqual({ ok: true, data: { width: 3840, height: 2160, overlayShown: true } });
    const malformed = createCaptureService(scriptedChannel({ capture_into_overlay: () => ({ width: -1, height: "800", overlayShown: "yes" }) }));
    expect(await malformed.captureIntoOverlay()).toEqual({ ok: true, data: { width: 0, height: 0, overlayShown: false } });
    const failing = createCaptureService(scriptedChannel({ capture_into_overlay: rejectWith("errors.capture.no_monitor_available_for_capture") }));
    expect(await failing.captureIntoOverlay()).toEqual({ ok: false, error: { key: "errors.capture.no_monitor_available_for_capture" } });
  });

  it("reports any failure naming system_screenshot_unavailable as exactly that code", async () => {
    const service = createCaptureService(scriptedChannel({ capture_via_system_ui: rejectWith("tool said: system_screenshot_unavailable") }));
    expect(await service.captureViaSystemUi()).toEqual({ ok: false, error: { key: "system_screenshot_unavailable" } });
    const other = createCaptureService(scriptedChannel({ capture_via_system_ui: rejectWith("wayland_screenshot_busy") }));
    expect(await other.captureViaSystemUi()).toEqual({ ok: false, error: { key: "wayland_screenshot_busy" } });
  });

  it("takes the fixed placeholder outside the desktop shell without calling the core", async () => {
    const channel = scriptedChannel({}, { shell: false });
    const service = createCaptureService(channel);
    expect(await service.captureFullScreen()).toEqual({ ok: true, data: PLACEHOLDER_PNG_BASE64 });
    expect(await service.captureViaSystemUi()).toEqual({ ok: true, data: PLACEHOLDER_PNG_BASE64 });
    expect(channel.calls).toEqual([]);
  });

  it("reads the virtual desktop bounds and refuses a malformed answer", async () => {
    const bounds = { x: -1920, y: 0, width: 4480, height: 1440 };
    expect(await createCaptureService(scriptedChannel({ get_virtual_desktop_bounds: () => bounds })).getVirtualDesktopBounds()).toEqual({ ok: true, data: bounds });
    const malformed = await createCaptureService(scriptedChannel({ get_virtual_desktop_bounds: () => ({ x: 0 }) })).getVirtualDesktopBounds();
    expect(malformed.ok).toBe(false);
  });
});

describe("captureEnvironmentService", () => {
  it("normalises the core's record", async () => {
    const service = createCaptureEnvironmentService(
      scriptedChannel({ get_capture_environment: () => ({ os: "linux", isWayland: true, desktop: "kde", screenshotPortal: "granted" }) }),
    );
    expect(await service.getCaptureEnvironment()).toEqual({
      ok: true,
      data: { ...DEFAULT_CAPTURE_ENVIRONMENT, os: "linux", isWayland: true, desktop: "kde", screenshotPortal: "granted" },
    });
  });

  it("decodes a failure with its own fallback", async () => {
    const failing = createCaptureEnvironmentService(scriptedChannel({ get_capture_environment: () => Promise.reject(new Error("")) }));
    expect(await failing.getCaptureEnvironment()).toEqual({ ok: false, error: { key: "Failed to read capture environment" } });
  });

  it("uses the default record outside the desktop shell", async () => {
    const service = createCaptureEnvironmentService(scriptedChannel({}, { shell: false }));
    expect(await service.getCaptureEnvironment()).toEqual({ ok: true, data: DEFAULT_CAPTURE_ENVIRONMENT });
  });
});
