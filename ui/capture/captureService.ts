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

/** The capture commands of the core; each answers a PNG payload (bare Base64). */
export interface CaptureService {
  captureFullScreen(): Promise<Result<string>>;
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
