import { encodePng } from "./pngWriter";

/** An 8-bit RGBA PNG of pixels given row by row. */
export function encodeRgbaPng(width: number, height: number, rgba: Uint8Array): Buffer {
  return encodePng(width, height, (x, y) => {
    const at = (y * width + x) * 4;
    return [rgba[at] ?? 0, rgba[at + 1] ?? 0, rgba[at + 2] ?? 0, rgba[at + 3] ?? 0];
  });
}

/** Pixels with a distinct value in every channel, so a swapped or shifted byte shows. */
export function patternPixels(width: number, height: number): Uint8Array {
  const rgba = new Uint8Array(width * height * 4);
  for (let index = 0; index < width * height; index += 1) {
    rgba.set([(index * 7) & 0xff, (index * 13 + 50) & 0xff, (index * 29 + 100) & 0xff, 255 - (index & 0x3f)], index * 4);
  }
  return rgba;
}
