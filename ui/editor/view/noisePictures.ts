import { noisePixels } from "../render/noise";

/** Makes the picture of a layer's noise at a pixel size, as an image URL; null when it cannot. */
export type NoiseRenderer = (layerId: string, width: number, height: number) => string | null;

export interface NoisePictureLimits {
  /** The most text, in characters of image URL, that the cache holds over all its layers. */
  readonly maxCharacters: number;
}

export interface NoisePictureCache {
  picture(layerId: string, width: number, height: number): string | null;
  /** Characters of image URL held, for tests and diagnostics. */
  heldCharacters(): number;
  heldLayers(): number;
}

interface Held {
  readonly width: number;
  readonly height: number;
  readonly url: string;
}

/**
 * Keeps one noise picture per layer, at the size it was last asked for: resizing a box
 * replaces its picture rather than adding one per size. Layers are kept most recently used
 * last, and the least recently used go once the pictures pass `maxCharacters` together; the
 * picture just asked for always stays, so a redraw never makes it again.
 */
export function createNoisePictureCache(render: NoiseRenderer, limits: NoisePictureLimits): NoisePictureCache {
  const held = new Map<string, Held>();
  let characters = 0;

  function forget(layerId: string): void {
    const entry = held.get(layerId);
    if (entry === undefined) return;
    characters -= entry.url.length;
    held.delete(layerId);
  }

  function trimTo(limit: number, keep: string): void {
    for (const layerId of held.keys()) {
      if (characters <= limit) return;
      if (layerId !== keep) forget(layerId);
    }
  }

  return {
    picture(layerId, width, height) {
      const entry = held.get(layerId);
      if (entry !== undefined && entry.width === width && entry.height === height) {
        held.delete(layerId);
        held.set(layerId, entry);
        return entry.url;
      }
      const url = render(layerId, width, height);
      if (url === null) return null;
      forget(layerId);
      held.set(layerId, { width, height, url });
      characters += url.length;
      trimTo(limits.maxCharacters, layerId);
      return url;
    },
    heldCharacters: () => characters,
    heldLayers: () => held.size,
  };
}

function renderNoiseOnCanvas(layerId: string, width: number, height: number): string | null {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (context === null) return null;
  context.putImageData(new ImageData(noisePixels(layerId, width, height), width, height), 0, 0);
  return canvas.toDataURL("image/png");
}

// Noise does not compress: a box of a million pixels is a PNG of 3–4 MB, some 5 M characters
// as a data URL. The page keeps up to 32 M characters of them.
const pageCache = createNoisePictureCache(renderNoiseOnCanvas, { maxCharacters: 32 * 1024 * 1024 });

/** The noise picture of a layer at this pixel size, as an image URL; null without a canvas. */
export function noisePicture(layerId: string, width: number, height: number): string | null {
  return pageCache.picture(layerId, width, height);
}
