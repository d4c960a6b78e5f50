import { fail, failWith, ok, type Result } from "../services/result";
import { decodeCoreError } from "../services/coreErrors";
import type { CoreChannel } from "../services/coreChannel";
import type { OverlayGeometry, WindowRect } from "./overlayGeometry";
import { TimeoutError, withTimeout } from "./timing";

export const OVERLAY_LABEL = "capture-overlay";
export const OVERLAY_CREATE_TIMEOUT_MS = 8000;
const REFOCUS_DELAY_MS = 50;

/**
 * The overlay's fixed window options: borderless, opaque, always on top, out of the task bar,
 * not resizable, created hidden with focus requested and not yet full screen (that comes after
 * the size is set, on a single monitor only).
 */
export const OVERLAY_WINDOW_OPTIONS = {
  label: OVERLAY_LABEL,
  url: "index.html?mode=overlay",
  title: "Quillframe Capture",
  decorations: false,
  transparent: false,
  alwaysOnTop: true,
  skipTaskbar: true,
  resizable: false,
  visible: false,
  focus: true,
  fullscreen: false,
} as const;

export interface OverlayPlacement {
  /** Creation size and position, in logical pixels. */
  readonly logical: WindowRect;
  /** The geometry as measured; set again after creation, in physical pixels when it is physical. */
  readonly geometry: OverlayGeometry;
  readonly singleMonitor: boolean;
}

async function createWindow(channel: CoreChannel, logical: WindowRect): Promise<Result<void>> {
  const creation = channel.invoke("plugin:window|create", {
    ...OVERLAY_WINDOW_OPTIONS,
    x: Math.round(logical.x),
    y: Math.round(logical.y),
    width: Math.round(logical.width),
    height: Math.round(logical.height),
  });
  try {
    await withTimeout(creation, OVERLAY_CREATE_TIMEOUT_MS, "Overlay window timeout");
    return ok(undefined);
  } catch (error) {
    if (error instanceof TimeoutError) return fail(error.message);
    return failWith(decodeCoreError(error, "Overlay create failed"));
  }
}

async function placeAndShow(channel: CoreChannel, placement: OverlayPlacement, sleep: (ms: number) => Promise<void>) {
  const { geometry, singleMonitor } = placement;
  const target = { label: OVERLAY_LABEL };
  const physical = geometry.usePhysical;
  // Sent together: the shell runs them in this order, and the window shows without waiting for
  // this page between the steps (the overlay's own page may keep the page process busy meanwhile).
  const steps: Promise<unknown>[] = [
    channel.invoke("plugin:window|set_size", { ...target, width: geometry.width, height: geometry.height, physical }),
    channel.invoke("plugin:window|set_position", { ...target, x: geometry.x, y: geometry.y, physical }),
    channel.invoke("plugin:window|set_always_on_top", { ...target, value: true }),
  ];
  if (singleMonitor) steps.push(channel.invoke("plugin:window|set_fullscreen", { ...target, value: true }));
  steps.push(channel.invoke("plugin:window|show", target), channel.invoke("plugin:window|set_focus", target));
  try {
    await Promise.all(steps);
  } catch (error) {
    // The later steps were sent already: do not leave a half-placed overlay over the desktop.
    await channel.invoke("plugin:window|close", target).catch(() => undefined);
    throw error;
  }
  await sleep(REFOCUS_DELAY_MS);
  await channel.invoke("plugin:window|set_focus", target);
}

/**
 * Creates the overlay window at its logical size, then sets the measured geometry again in
 * the units it was measured in (the window manager may have moved or clamped the window),
 * shows and focuses it. Shell failures of the later steps are thrown to the caller.
 */
export async function openOverlayWindow(
  channel: CoreChannel,
  placement: OverlayPlacement,
  sleep: (ms: number) => Promise<void>,
): Promise<Result<void>> {
  const created = await createWindow(channel, placement.logical);
  if (!created.ok) return created;
  const exists = await channel.invoke("plugin:window|exists", { label: OVERLAY_LABEL });
  if (exists !== true) return fail("Capture overlay window was not created");
  await placeAndShow(channel, placement, sleep);
  return ok(undefined);
}
