import { fail, ok, type Result } from "../../services/result";
import type { Bounds } from "../model/bounds";
import { checkCropBounds, cropPixelRect, type PixelRect } from "./cropRect";
import { browserCropDrawing } from "./cropDrawing";

/** A decoded image and its size in pixels. */
export interface DecodedImage<Source = unknown> {
  readonly source: Source;
  readonly width: number;
  readonly height: number;
}

/** The web view's image decoding and 2D drawing, behind a seam so the rules run without a display. */
export interface CropDrawing<Source = unknown> {
  /** Decodes a data URL; rejects when it is not an image. */
  decode(dataUrl: string): Promise<DecodedImage<Source>>;
  /** Copies the rectangle into a new image and encodes it as a PNG data URL; null when there is no drawing surface. */
  copyToPngDataUrl(image: DecodedImage<Source>, rect: PixelRect): Promise<string | null>;
}

export interface CropService {
  cropToDataUrl(dataUrl: string, bounds: Bounds): Promise<Result<string>>;
}

function failureOf<T>(error: unknown): Result<T> {
  return error instanceof Error && error.message !== "" ? fail(error.message) : fail("Crop failed");
}

export function createCropService<Source>(drawing: CropDrawing<Source>): CropService {
  return {
    async cropToDataUrl(dataUrl, bounds) {
      const checked = checkCropBounds(bounds);
      if (!checked.ok) return checked;
      try {
        const image = await drawing.decode(dataUrl);
        const rect = cropPixelRect(bounds, image);
        if (!rect.ok) return rect;
        const cropped = await drawing.copyToPngDataUrl(image, rect.data);
        if (cropped === null) return fail("errors.canvas_unavailable");
        return cropped.startsWith("data:image/png") ? ok(cropped) : fail("Crop failed");
      } catch (error) {
        return failureOf(error);
      }
    },
  };
}

/** Cuts rectangles out of PNG data URLs with the web view's own decoder and canvas. */
export const cropService: CropService = createCropService(browserCropDrawing);
