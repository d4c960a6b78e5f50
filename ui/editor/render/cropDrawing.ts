import type { PixelRect } from "./cropRect";
import type { CropDrawing, DecodedImage } from "./cropService";
import { displayUrl } from "./displayUrl";

type Surface = HTMLCanvasElement | OffscreenCanvas;

function createSurface(width: number, height: number): Surface | null {
  if (typeof document !== "undefined") {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    return canvas;
  }
  return typeof OffscreenCanvas === "undefined" ? null : new OffscreenCanvas(width, height);
}

function blobToDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("Crop failed"));
    reader.readAsDataURL(blob);
  });
}

async function encodePng(surface: Surface): Promise<string> {
  if ("toDataURL" in surface) return surface.toDataURL("image/png");
  return blobToDataUrl(await surface.convertToBlob({ type: "image/png" }));
}

async function decode(dataUrl: string): Promise<DecodedImage<CanvasImageSource>> {
  if (typeof Image !== "undefined") {
    const image = new Image();
    image.src = displayUrl(dataUrl);
    await image.decode();
    return { source: image, width: image.naturalWidth, height: image.naturalHeight };
  }
  const bitmap = await createImageBitmap(await (await fetch(dataUrl)).blob());
  return { source: bitmap, width: bitmap.width, height: bitmap.height };
}

/** Decoding through an image element (an image bitmap in workers) and copying on a 2D canvas. */
export const browserCropDrawing: CropDrawing<CanvasImageSource> = {
  decode,
  async copyToPngDataUrl(image, rect: PixelRect) {
    const surface = createSurface(rect.width, rect.height);
    if (surface === null) return null;
    const context = surface.getContext("2d") as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
    if (context === null) return null;
    // One image pixel to one canvas pixel: no smoothing, so the pixels are copied as they are.
    context.imageSmoothingEnabled = false;
    context.drawImage(image.source, rect.left, rect.top, rect.width, rect.height, 0, 0, rect.width, rect.height);
    return encodePng(surface);
  },
};
