import { noiseCacheKey, noisePixels } from "../render/noise";

// Pictures live for the life of the page: redrawing the view never regenerates them.
const pictures = new Map<string, string>();

/** The noise picture of a layer at this pixel size, as an image URL; null without a canvas. */
export function noisePicture(layerId: string, width: number, height: number): string | null {
  const key = noiseCacheKey(layerId, width, height);
  const cached = pictures.get(key);
  if (cached !== undefined) return cached;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (context === null) return null;
  context.putImageData(new ImageData(noisePixels(layerId, width, height), width, height), 0, 0);
  const url = canvas.toDataURL("image/png");
  pictures.set(key, url);
  return url;
}
