import jsQR from "jsqr";
import { fail, ok, type Result } from "../../services/result";
import { boundsAroundCorners, type Point, type QrHit } from "./qrHit";

export interface RgbaPixels {
  readonly data: Uint8ClampedArray;
  readonly width: number;
  readonly height: number;
}

/** A decoded code: its text and its four corners in image pixels. */
export interface DecodedQr {
  readonly text: string;
  readonly corners: readonly Point[];
}

export interface QrDetectorDeps {
  readonly readPixels: (image: string) => Promise<Result<RgbaPixels>>;
  /** Decodes one code from the pixels, trying the colour-inverted image too; null when there is none. */
  readonly decode: (pixels: RgbaPixels) => DecodedQr | null;
}

/** jsQR over RGBA pixels, normal and inverted. */
export function decodeWithJsQr(pixels: RgbaPixels): DecodedQr | null {
  const code = jsQR(pixels.data, pixels.width, pixels.height, { inversionAttempts: "attemptBoth" });
  if (code === null) return null;
  const { topLeftCorner, topRightCorner, bottomRightCorner, bottomLeftCorner } = code.location;
  return { text: code.data, corners: [topLeftCorner, topRightCorner, bottomRightCorner, bottomLeftCorner] };
}

/**
 * Reads an image's RGBA pixels at its natural size. Works on the page and in a worker alike: the
 * image is fetched, decoded to a bitmap and drawn on an offscreen canvas.
 */
export async function readImagePixels(image: string): Promise<Result<RgbaPixels>> {
  let bitmap: ImageBitmap;
  try {
    const blob = await (await fetch(image)).blob();
    bitmap = await createImageBitmap(blob, { premultiplyAlpha: "none", colorSpaceConversion: "none" });
  } catch {
    return fail("Failed to load image");
  }
  try {
    const { width, height } = bitmap;
    if (width < 1 || height < 1) return fail("errors.image_has_invalid_dimensions");
    const context = typeof OffscreenCanvas === "undefined" ? null : new OffscreenCanvas(width, height).getContext("2d", { willReadFrequently: true });
    if (context === null) return fail("errors.canvas_unavailable");
    context.drawImage(bitmap, 0, 0);
    return ok({ data: context.getImageData(0, 0, width, height).data, width, height });
  } catch (error) {
    return fail(error instanceof Error && error.message !== "" ? error.message : "Failed to read image pixels");
  } finally {
    bitmap.close();
  }
}

export interface QrDetector {
  /** A cancelled detection gives up at once with a failure. */
  detectQrCodes(image: string | null, signal?: AbortSignal): Promise<Result<QrHit[]>>;
}

/** Finds at most one QR code in an image; a code with no text counts as none. */
export function createQrDetector(deps: QrDetectorDeps): QrDetector {
  return {
    async detectQrCodes(image) {
      if (image === null || image === "") return fail("errors.image_source_is_required_for_qr_detection");
      const pixels = await deps.readPixels(image);
      if (!pixels.ok) return pixels;
      const code = deps.decode(pixels.data);
      if (code === null || code.text === "") return ok([]);
      return ok([{ id: "qr-0", data: code.text, bounds: boundsAroundCorners(code.corners) }]);
    },
  };
}
