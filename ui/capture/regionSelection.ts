import type { Bounds } from "../editor/model/bounds";

/** A point in page pixels. */
export interface PagePoint {
  readonly x: number;
  readonly y: number;
}

/** The stage's rectangle on the page. */
export interface StageRect {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

/** The selection as drawn, in page pixels relative to the stage. */
export interface DisplayRect {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

export interface MappedDrag {
  readonly display: DisplayRect;
  /** In pixels of the captured image; fractions are kept, the crop rounds them. */
  readonly region: Bounds;
}

/** A region must be wider and taller than this many image pixels to finish the capture. */
export const MIN_REGION_PIXELS = 4;

function clamp(value: number, low: number, high: number): number {
  return Math.min(Math.max(value, low), high);
}

/**
 * Maps the drag between two page points onto the stage (clamped to its edges) and onto the
 * captured image, which is stretched over the whole stage. Null while the image size or the
 * stage size is unknown.
 */
export function mapDrag(start: PagePoint, current: PagePoint, stage: StageRect, image: { width: number; height: number }): MappedDrag | null {
  if (!(image.width > 0 && image.height > 0 && stage.width > 0 && stage.height > 0)) return null;
  const sx = image.width / stage.width;
  const sy = image.height / stage.height;
  const left = clamp(Math.min(start.x, current.x) - stage.left, 0, stage.width);
  const top = clamp(Math.min(start.y, current.y) - stage.top, 0, stage.height);
  const right = clamp(Math.max(start.x, current.x) - stage.left, 0, stage.width);
  const bottom = clamp(Math.max(start.y, current.y) - stage.top, 0, stage.height);
  return {
    display: { left, top, width: right - left, height: bottom - top },
    region: { x: left * sx, y: top * sy, width: (right - left) * sx, height: (bottom - top) * sy },
  };
}

/** Whether a released drag selects a region: more than four image pixels each way. */
export function isSelectableRegion(region: Bounds): boolean {
  return region.width > MIN_REGION_PIXELS && region.height > MIN_REGION_PIXELS;
}
