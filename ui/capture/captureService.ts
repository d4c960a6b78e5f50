import { fail, failWith, ok, type Result } from "../services/result";
import { decodeCoreError } from "../services/coreErrors";
import { pageChannel, type CoreChannel } from "../services/coreChannel";
import { PLACEHOLDER_PNG_BASE64 } from "./pngPayload";

/** `VirtualDesktopBounds`: the rectangle around every monitor, in desktop pixels. */
export interface VirtualDesktopBounds {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** The desktop grabbed into the core's pending slot, and whether the core has opened the overlay over it. */
export interface OverlayCapture {
  readonly width: number;
  readonly height: number;
  readonly overlayShown: boolean;
}

/** The capture commands of the core; the first two answer a PNG payload (bare Base64). */
export interface CaptureService {
  captureFullScreen(): Promise<Result<string>>;
  /**
   * Grabs the whole desktop straight into the pending slot. Where it can (X11), the core opens the
   * overlay window over the desktop with the frozen picture as soon as the pixels are in.
   */
  captureIntoOverlay(): Promise<Result<OverlayCapture>>;
  captureViaSystemUi(): Promise<Result<string>>;
  getVirtualDesktopBounds(): Promise<Result<VirtualDesktopBounds>>;
}

const CAPTURE_FALLBACK = "Capture failed";
const SYSTEM_TOOL_UNAVAILABLE = "system_screenshot_unavailable";

function payloadFrom(reply: unknown): Result<string> {
  return typeof reply === "string" && reply.trim() !== "" ? ok(reply) : fail("errors.capture_returned_empty_image");
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

function sizeOf(value: unknown): number {
  return isFiniteNumber(value) && value > 0 ? value : 0;
}

function overlayCaptureFrom(reply: unknown): OverlayCapture {
  const record = typeof reply === "object" && reply !== null ? (reply as Record<string, unknown>) : {};
  return { width: sizeOf(record.width), height: sizeOf(record.height), overlayShown: record.overlayShown === true };
}

function boundsFrom(reply: unknown): Result<VirtualDesktopBounds> {
  const record = typeof reply === "object" && reply !== null ? (reply as Record<string, unknown>) : {};
  const { x, y, width, height } = record;
  if (isFiniteNumber(x) && isFiniteNumber(y) && isFiniteNumber(width) && isFiniteNumber(height)) {
    return ok({ x, y, width, height });
  }
  return fail("Failed to read the desktop bounds");
}

export function createCaptureService(channel: CoreChannel): CaptureService {
  async function capture(
    command: "capture_full" | "capture_via_system_ui",
    mapError: (error: unknown) => Result<string>): Promise<Result<string>> {
    if (!channel.isDesktopShell()) return ok(PLACEHOLDER_PNG_BASE64);
    try {
      return payloadFrom(await channel.invoke(command));
    } catch (error) {
      return mapError(error);
    }
  }

  return {
    captureFullScreen: () => capture("capture_full", (error) => failWith(decodeCoreError(error, CAPTURE_FALLBACK))),
    async captureIntoOverlay() {
      if (!channel.isDesktopShell()) return fail("errors.no_pending_capture");
      try {
        return ok(overlayCaptureFrom(await channel.invoke("capture_into_overlay")));
      } catch (error) {
        return failWith(decodeCoreError(error, CAPTURE_FALLBACK));
      }
    },
    captureViaSystemUi: () =>
      capture("capture_via_system_ui", (error) => {
        const decoded = decodeCoreError(error, CAPTURE_FALLBACK);
        return decoded.key.includes(SYSTEM_TOOL_UNAVAILABLE) ? fail(SYSTEM_TOOL_UNAVAILABLE) : failWith(decoded);
      }),
    async getVirtualDesktopBounds() {
      try {
        return boundsFrom(await channel.invoke("get_virtual_desktop_bounds"));
      } catch (error) {
        return failWith(decodeCoreError(error, "Failed to read the desktop bounds"));
      }
    },
  };
}

export const captureService = createCaptureService(pageChannel);
