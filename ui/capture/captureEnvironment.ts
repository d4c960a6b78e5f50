/** What the core reports about the session a capture runs in, as the UI keeps it. */
export interface CaptureEnvironment {
  readonly os: string;
  readonly isWayland: boolean;
  readonly screenRecording: "granted" | "denied" | "unsupported";
  readonly desktop: string;
  readonly screenshotPortal: "unknown" | "granted" | "denied" | "unsupported";
  readonly trayMayBeInvisible: boolean;
}

/** How a capture is taken: the program's own overlay, or the desktop's screenshot tool. */
export type CaptureMode = "quillframe-overlay" | "system-ui";

/** What the environment decides about the main window and the core's desktop bounds. */
export interface CapturePolicy {
  readonly hideMainWindowBeforeCapture: boolean;
  readonly preferOneShotDesktopCapture: boolean;
}

/** The record used outside the desktop shell and when the core cannot be asked. */
export const DEFAULT_CAPTURE_ENVIRONMENT: CaptureEnvironment = {
  os: "unknown",
  isWayland: false,
  screenRecording: "unsupported",
  desktop: "unknown",
  screenshotPortal: "unsupported",
  trayMayBeInvisible: false,
};

function oneOf<T extends string>(value: unknown, allowed: readonly T[], otherwise: T): T {
  return allowed.find((candidate) => candidate === value) ?? otherwise;
}

function textOr(value: unknown, otherwise: string): string {
  return typeof value === "string" && value !== "" ? value : otherwise;
}

/** The core's `CaptureEnvironment` reply with every member checked; anything unexpected takes its safe value. */
export function normalizeCaptureEnvironment(raw: unknown): CaptureEnvironment {
  const record = typeof raw === "object" && raw !== null ? (raw as Record<string, unknown>) : {};
  return {
    os: textOr(record.os, "unknown"),
    isWayland: record.isWayland === true,
    screenRecording: oneOf(record.screenRecording, ["granted", "denied", "unsupported"], "unsupported"),
    desktop: textOr(record.desktop, "unknown"),
    screenshotPortal: oneOf(record.screenshotPortal, ["unknown", "granted", "denied", "unsupported"], "unsupported"),
    trayMayBeInvisible: record.trayMayBeInvisible === true,
  };
}

/**
 * On Wayland without a remembered portal grant the portal may show a permission dialog, so
 * the main window stays up until the pixels are in; the core's X11 desktop bounds mean
 * nothing there either, so the overlay is sized from the captured image.
 */
export function capturePolicyFor(environment: CaptureEnvironment): CapturePolicy {
  const linuxWayland = environment.os === "linux" && environment.isWayland;
  return {
    hideMainWindowBeforeCapture: !linuxWayland || environment.screenshotPortal === "granted",
    preferOneShotDesktopCapture: linuxWayland,
  };
}

/** The overlay unless the user keeps the system screenshot window; a missing setting counts as on. */
export function captureModeFor(overrideSystemScreenshotUi: boolean | undefined): CaptureMode {
  return overrideSystemScreenshotUi === false ? "system-ui" : "quillframe-overlay";
}
