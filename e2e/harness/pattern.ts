/** The test pattern's pixel at (x, y): opaque, different along both axes. */
export function patternPixel(x: number, y: number): [number, number, number, number] {
  return [(x * 7 + y * 3) % 256, (x * y) % 256, (x + 2 * y) % 256, 255];
}
