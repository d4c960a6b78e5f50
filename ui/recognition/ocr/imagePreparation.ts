import { fail, ok, type Result } from "../../services/result";
import { invertRgbInPlace, isDarkImage } from "./darkInversion";
import { displayUrl } from "../../editor/render/displayUrl";

/** The browser facilities the preparation draws with; absent where the page has no drawing surface. */
export interface PreparationSurface {
  loadImage(source: string): Promise<HTMLImageElement | ImageBitmap>;
  createContext(width: number, height: number): CanvasRenderingContext2D | null;
}

export const browserPreparationSurface: PreparationSurface | null =
  typeof document === "undefined"
    ? null
    : {
        loadImage: (source) =>
          new Promise((resolve, reject) => {
            const image = new Image();
            image.onload = () => resolve(image);
            image.onerror = () => reject(new Error("image load failed"));
            image.src = displayUrl(source);
          }),
        createContext: (width, height) => {
          const canvas = document.createElement("canvas");
          canvas.width = width;
          canvas.height = height;
          return canvas.getContext("2d", { willReadFrequently: true });
        },
      };

function naturalSize(image: HTMLImageElement | ImageBitmap): { width: number; height: number } {
  const width = "naturalWidth" in image ? image.naturalWidth : image.width;
  const height = "naturalHeight" in image ? image.naturalHeight : image.height;
  return { width: Math.max(1, width), height: Math.max(1, height) };
}

/**
 * Light text on a dark screen reads far better once inverted: a dark image comes back with its
 * colours inverted as a PNG data URL, any other image unchanged. No scaling or thresholding,
 * so word boxes stay in pixels of the image as it is.
 */
export async function prepareImageForOcr(source: string, surface: PreparationSurface | null = browserPreparationSurface): Promise<Result<string>> {
  if (source === "") return fail("errors.image_source_is_required_for_ocr_prep");
  if (surface === null) return ok(source);
  let image: HTMLImageElement | ImageBitmap;
  try {
    image = await surface.loadImage(source);
  } catch {
    return fail("Failed to load image for OCR prep");
  }
  try {
    const { width, height } = naturalSize(image);
    const context = surface.createContext(width, height);
    if (context === null) return ok(source);
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, width, height);
    if (!isDarkImage(pixels.data)) return ok(source);
    invertRgbInPlace(pixels.data);
    context.putImageData(pixels, 0, 0);
    return ok(context.canvas.toDataURL("image/png"));
  } catch (error) {
    const message = error instanceof Error && error.message !== "" ? error.message : "OCR image prep failed";
    return fail(message);
  }
}
