import { rgbaImage, type RgbaImage } from "./rgbaImage";

/**
 * An opaque pixel that tells where it is: red = x mod 256, green = y mod 256, blue = the high
 * bits of x (upper nibble) and y (lower nibble). Images up to 4096 × 4096 have no two pixels alike.
 */
export function coordinatePixel(x: number, y: number): [number, number, number, number] {
  return [x & 0xff, y & 0xff, (((x >> 8) & 0xf) << 4) | ((y >> 8) & 0xf), 255];
}

/** A `width` × `height` image of the pattern, cut at the origin. */
export function coordinatePattern(width: number, height: number): RgbaImage {
  const pixels = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) pixels.set(coordinatePixel(x, y), (y * width + x) * 4);
  }
  return rgbaImage(width, height, pixels);
}

/** Pixels of `image` that differ from the pattern cut out at (left, top), as readable lines; empty when all match. */
export function patternMismatches(image: RgbaImage, left: number, top: number, limit = 5): string[] {
  const found: string[] = [];
  for (let y = 0; y < image.height && found.length < limit; y++) {
    for (let x = 0; x < image.width && found.length < limit; x++) {
      const actual = image.pixel(x, y);
      const expected = coordinatePixel(left + x, top + y);
      if (actual.some((value, i) => value !== expected[i])) found.push(`(${x}, ${y}): ${actual.join(",")} instead of ${expected.join(",")}`);
    }
  }
  return found;
}
