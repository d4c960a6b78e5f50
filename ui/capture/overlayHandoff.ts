import { fail, failWith, ok, type Result } from "../services/result";
import type { CropService } from "../editor/render/cropService";
import type { Bounds } from "../editor/model/bounds";
import { decodeCoreError } from "../services/coreErrors";
import type { CoreChannel } from "../services/coreChannel";
import { OVERLAY_LABEL } from "./overlayWindow";
import { toPngDataUrl } from "./pngPayload";

export const CAPTURE_FINISHED_EVENT = "capture-finished";
export const CAPTURE_CANCELLED_EVENT = "capture-cancelled";

/** The capture waiting in the core's pending slot, as the overlay shows it. */
export interface LoadedCapture {
  readonly dataUrl: string;
  readonly width: number;
  readonly height: number;
}

function dimension(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0;
}

/** Reads the pending capture; an empty slot (or one without an image) is "No pending capture". */
export async function loadPendingCapture(channel: CoreChannel): Promise<Result<LoadedCapture>> {
  if (!channel.isDesktopShell()) return fail("errors.no_pending_capture");
  let reply: unknown;
  try {
    reply = await channel.invoke("get_pending_capture");
  } catch (error) {
    return failWith(decodeCoreError(error, "errors.no_pending_capture"));
  }
  const payload = (typeof reply === "object" && reply !== null ? reply : {}) as Record<string, unknown>;
  const { pngBase64 } = payload;
  if (typeof pngBase64 !== "string" || pngBase64.trim() === "") return fail("errors.no_pending_capture");
  return ok({ dataUrl: toPngDataUrl(pngBase64), width: dimension(payload.width), height: dimension(payload.height) });
}

async function clearPendingCapture(channel: CoreChannel): Promise<void> {
  try {
    await channel.invoke("clear_pending_capture");
  } catch {
    // The result has already gone out; a slot left filled is overwritten by the next capture.
  }
}

async function closeOverlayWindow(channel: CoreChannel): Promise<void> {
  if (!channel.isDesktopShell() || channel.currentWindowLabel() !== OVERLAY_LABEL) return;
  try {
    await channel.invoke("plugin:window|close", { label: OVERLAY_LABEL });
  } catch {
    // The window may already be going away.
  }
}

/**
 * Hands the chosen image to the main window, empties the slot and closes the overlay. When the
 * broadcast itself fails the overlay stays open with its image, so the capture is not lost.
 */
export async function finishWithFull(channel: CoreChannel, dataUrl: string): Promise<Result<void>> {
  try {
    await channel.emit(CAPTURE_FINISHED_EVENT, { dataUrl });
  } catch (error) {
    return failWith(decodeCoreError(error, "Capture failed"));
  }
  await clearPendingCapture(channel);
  await closeOverlayWindow(channel);
  return ok(undefined);
}

/** Crops the capture to the region and finishes with it; a crop failure leaves everything as it was. */
export async function finishWithRegion(
  channel: CoreChannel,
  crop: CropService,
  dataUrl: string,
  bounds: Bounds,
): Promise<Result<void>> {
  const cropped = await crop.cropToDataUrl(dataUrl, bounds);
  if (!cropped.ok) return cropped;
  return finishWithFull(channel, cropped.data);
}

/** Tells every window the capture was abandoned, empties the slot and closes the overlay; each step is best effort. */
export async function cancelOverlay(channel: CoreChannel): Promise<void> {
  try {
    await channel.emit(CAPTURE_CANCELLED_EVENT, {});
  } catch {
    // Closing the overlay matters more than the notice.
  }
  await clearPendingCapture(channel);
  await closeOverlayWindow(channel);
}

/** Subscribes to an event; the returned function also undoes a subscription that completes after it ran. */
export function subscribe<T>(channel: CoreChannel, event: string, handler: (payload: T) => void): () => void {
  let unlisten: (() => void) | null = null;
  let disposed = false;
  channel.listen<T>(event, handler).then(
    (stop) => (disposed ? stop() : (unlisten = stop)),
    () => undefined,
  );
  return () => {
    disposed = true;
    unlisten?.();
  };
}

/** Asks the shell to give the calling window the keyboard focus; failures are ignored. */
export async function focusCurrentWindow(channel: CoreChannel): Promise<void> {
  if (!channel.isDesktopShell()) return;
  try {
    await channel.invoke("plugin:window|set_focus");
  } catch {
    // Focus is a request the window manager may refuse.
  }
}

/**
 * Tells the shell this page now paints what the window shows, so the native picture of the
 * capture that covers the page from the window's first frame can go; failures are ignored.
 */
export async function revealCurrentPage(channel: CoreChannel): Promise<void> {
  if (!channel.isDesktopShell()) return;
  try {
    await channel.invoke("plugin:window|reveal_page");
  } catch {
    // The page stays covered by the same picture it shows: nothing is lost but the bar.
  }
}
