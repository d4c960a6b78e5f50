import { fail, ok, type Result } from "../../services/result";
import type { Bounds } from "../model/bounds";

/** A rectangle of whole pixels inside an image. */
export interface PixelRect {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

export interface PixelSize {
  readonly width: number;
  readonly height: number;
}

/** A crop box must be more than one pixel wide and tall (NaN is not). */
export function checkCropBounds(bounds: Bounds): Result<Bounds> {
  return bounds.width > 1 && bounds.height > 1 ? ok(bounds) : fail("errors.crop_area_is_too_small");
}

/**
 * The whole pixels a crop box covers: its corner rounded down and kept inside the image,
 * its size rounded down and cut at the image's right and bottom edges. What is left must
 * still be more than one pixel each way.
 */
export function cropPixelRect(bounds: Bounds, image: PixelSize): Result<PixelRect> {
  const left = Math.max(0, Math.floor(bounds.x));
  const top = Math.max(0, Math.floor(bounds.y));
  const width = Math.min(Math.floor(bounds.width), image.width - left);
  const height = Math.min(Math.floor(bounds.height), image.height - top);
  if (!(width > 1 && height > 1)) return fail("errors.crop_area_is_out_of_bounds");
  return ok({ left, top, width, height });
}
