import type { Bounds } from "../../model/bounds";

/** The box itself, or one of its eight handles named by compass point. */
export type CropHandle = "move" | "nw" | "n" | "ne" | "e" | "se" | "s" | "sw" | "w";

export const CROP_RESIZE_HANDLES = ["nw", "n", "ne", "e", "se", "s", "sw", "w"] as const satisfies readonly CropHandle[];

/** The smallest crop box the drag leaves, in image pixels. */
export const MIN_CROP_SIZE = 8;

export interface ImageSize {
  readonly width: number;
  readonly height: number;
}

/** `value` kept within low … high; when the range is empty (a tiny image) the low end wins. */
function clamp(value: number, low: number, high: number): number {
  return Math.max(low, Math.min(high, value));
}

/**
 * The crop box after a drag of `dx`, `dy` image pixels from the press. It always starts again
 * from the box remembered at the press, so moving back within one drag undoes any clamping.
 * The clamping runs in a fixed order: x, then y, then the width against the clamped x, then
 * the height against the clamped y. A box pushed past the left or top edge therefore stops
 * there; pushed past the right or bottom edge it keeps its corner and shrinks (to no less
 * than 8 pixels). A left or top handle keeps the opposite edge in place.
 */
export function dragCropBounds(start: Bounds, handle: CropHandle, dx: number, dy: number, image: ImageSize): Bounds {
  let { x, y, width, height } = start;
  if (handle === "move") {
    x += dx;
    y += dy;
  } else {
    if (handle.includes("e")) width += dx;
    if (handle.includes("s")) height += dy;
    // A left or top handle moves only its own edge: the opposite edge stays where it was,
    // also when the handle is pushed past the image's edge or across the box.
    if (handle.includes("w")) {
      const right = start.x + start.width;
      x = clamp(start.x + dx, 0, right - MIN_CROP_SIZE);
      width = right - x;
    }
    if (handle.includes("n")) {
      const bottom = start.y + start.height;
      y = clamp(start.y + dy, 0, bottom - MIN_CROP_SIZE);
      height = bottom - y;
    }
  }
  x = clamp(x, 0, image.width - MIN_CROP_SIZE);
  y = clamp(y, 0, image.height - MIN_CROP_SIZE);
  width = clamp(width, MIN_CROP_SIZE, image.width - x);
  height = clamp(height, MIN_CROP_SIZE, image.height - y);
  return { x, y, width, height };
}

/** The resize cursor of a handle, and the move cursor of the box. */
export function cropHandleCursor(handle: CropHandle): string {
  return handle === "move" ? "move" : `${handle}-resize`;
}

/** Where a handle's centre sits on a box, as fractions of its width and height. */
export function handleAnchor(handle: Exclude<CropHandle, "move">): { readonly across: number; readonly down: number } {
  const across = handle.includes("w") ? 0 : handle.includes("e") ? 1 : 0.5;
  const down = handle.includes("n") ? 0 : handle.includes("s") ? 1 : 0.5;
  return { across, down };
}
