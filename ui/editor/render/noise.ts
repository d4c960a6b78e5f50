/**
 * Noise fill: opaque random-colour pixels that depend only on the layer id and the pixel size,
 * so a layer always shows the same pattern and nothing of the image beneath it.
 */

const FNV_OFFSET_BASIS = 2166136261;
const FNV_PRIME = 16777619;
const MULBERRY_INCREMENT = 1831565813;

/** FNV-1a, 32 bits, over the UTF-16 code units of the text. */
export function fnv1a32(text: string): number {
  let hash = FNV_OFFSET_BASIS;
  for (let index = 0; index < text.length; index += 1) {
    hash ^= text.charCodeAt(index);
    hash = Math.imul(hash, FNV_PRIME) >>> 0;
  }
  return hash >>> 0;
}

/** Mulberry32: a 32-bit generator whose draws lie in 0 … 1, 1 excluded. */
export function mulberry32(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + MULBERRY_INCREMENT) >>> 0;
    let t = Math.imul(state ^ (state >>> 15), state | 1);
    t = (t + Math.imul(t ^ (t >>> 7), t | 61)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** RGBA pixels of a width × height noise area, row by row; red, green, blue drawn in turn, alpha 255. */
export function noisePixels(layerId: string, width: number, height: number): Uint8ClampedArray<ArrayBuffer> {
  const next = mulberry32(fnv1a32(layerId));
  const pixels = new Uint8ClampedArray(width * height * 4);
  for (let offset = 0; offset < pixels.length; offset += 4) {
    pixels[offset] = Math.floor(next() * 256);
    pixels[offset + 1] = Math.floor(next() * 256);
    pixels[offset + 2] = Math.floor(next() * 256);
    pixels[offset + 3] = 255;
  }
  return pixels;
}

/** Pixel size of the view's noise picture for a layer of this size in image pixels. */
export function viewNoiseSize(width: number, height: number): { width: number; height: number } {
  return { width: Math.max(1, Math.round(width)), height: Math.max(1, Math.round(height)) };
}

/** Cache key of a view noise picture: the id, a colon, and the size as width "x" height. */
export function noiseCacheKey(layerId: string, width: number, height: number): string {
  return `${layerId}:${width}x${height}`;
}
