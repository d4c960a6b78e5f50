/** An 8-bit RGBA image held in the test process, as decoded from a PNG or read off the screen. */
export interface RgbaImage {
  readonly width: number;
  readonly height: number;
  /** RGBA, row by row. */
  readonly pixels: Uint8Array;
  pixel(x: number, y: number): [number, number, number, number];
}

export function rgbaImage(width: number, height: number, pixels: Uint8Array): RgbaImage {
  return {
    width,
    height,
    pixels,
    pixel(x, y) {
      const at = (y * width + x) * 4;
      return [pixels[at] ?? 0, pixels[at + 1] ?? 0, pixels[at + 2] ?? 0, pixels[at + 3] ?? 0];
    },
  };
}

/** The `width` × `height` part of `image` whose top-left corner is at (left, top). */
export function crop(image: RgbaImage, left: number, top: number, width: number, height: number): RgbaImage {
  const pixels = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    const from = ((top + y) * image.width + left) * 4;
    pixels.set(image.pixels.subarray(from, from + width * 4), y * width * 4);
  }
  return rgbaImage(width, height, pixels);
}

/** Pixels with a distinct value in every channel, so a swapped or shifted byte shows. */
export function patternPixels(width: number, height: number): Uint8Array {
  const rgba = new Uint8Array(width * height * 4);
  for (let index = 0; index < width * height; index += 1) {
    rgba.set([(index * 7) & 0xff, (index * 13 + 50) & 0xff, (index * 29 + 100) & 0xff, 255 - (index & 0x3f)], index * 4);
  }
  return rgba;
}
