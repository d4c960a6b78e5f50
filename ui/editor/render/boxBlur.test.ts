import { describe, expect, it } from "vitest";
import { boxBlurRgba, exportBlurRadius } from "./boxBlur";

/** Straightforward box blur: every output averages its clamped window directly. */
function referenceBoxBlur(input: Uint8ClampedArray, width: number, height: number, radius: number, passes: number): Uint8ClampedArray {
  let pixels = Uint8ClampedArray.from(input);
  const clamp = (value: number, last: number) => Math.min(last, Math.max(0, value));
  const average = (read: (k: number) => number) => {
    let sum = 0;
    for (let k = -radius; k <= radius; k += 1) sum += read(k);
    return Math.round(sum / (2 * radius + 1));
  };
  for (let pass = 0; pass < passes; pass += 1) {
    const rows = new Uint8ClampedArray(pixels.length);
    for (let y = 0; y < height; y += 1)
      for (let x = 0; x < width; x += 1)
        for (let c = 0; c < 4; c += 1)
          rows[(y * width + x) * 4 + c] = average((k) => pixels[(y * width + clamp(x + k, width - 1)) * 4 + c] ?? 0);
    const columns = new Uint8ClampedArray(pixels.length);
    for (let y = 0; y < height; y += 1)
      for (let x = 0; x < width; x += 1)
        for (let c = 0; c < 4; c += 1)
          columns[(y * width + x) * 4 + c] = average((k) => rows[(clamp(y + k, height - 1) * width + x) * 4 + c] ?? 0);
    pixels = columns;
  }
  return pixels;
}

function fixture(width: number, height: number, seed: number): Uint8ClampedArray {
  const pixels = new Uint8ClampedArray(width * height * 4);
  let state = seed;
  for (let index = 0; index < pixels.length; index += 1) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    pixels[index] = state >>> 24;
  }
  return pixels;
}

describe("boxBlurRgba", () => {
  it.each([
    [7, 5, 1, 3],
    [9, 4, 2, 3],
    [5, 6, 4, 3],
    [3, 3, 8, 1],
    [1, 6, 2, 3],
  ])("matches the direct average on %d × %d with radius %d, %d passes", (width, height, radius, passes) => {
    const input = fixture(width, height, width * 31 + radius);
    const pixels = Uint8ClampedArray.from(input);
    boxBlurRgba(pixels, width, height, radius, passes);
    expect(Array.from(pixels)).toEqual(Array.from(referenceBoxBlur(input, width, height, radius, passes)));
  });

  it("repeats edge pixels: a row of one colour stays that colour to its ends", () => {
    const pixels = new Uint8ClampedArray(8 * 3 * 4);
    for (let index = 0; index < pixels.length; index += 4) pixels.set([200, 10, 60, 255], index);
    boxBlurRgba(pixels, 8, 3, 5);
    for (let index = 0; index < pixels.length; index += 4) expect(Array.from(pixels.subarray(index, index + 4))).toEqual([200, 10, 60, 255]);
  });

  it("leaves pixels alone for radius 0 and for an empty area", () => {
    const input = fixture(4, 4, 9);
    const pixels = Uint8ClampedArray.from(input);
    boxBlurRgba(pixels, 4, 4, 0);
    boxBlurRgba(pixels, 0, 4, 3);
    expect(pixels).toEqual(input);
  });
});

describe("exportBlurRadius", () => {
  it.each([
    [1, 1, 8, 12],
    [0.1, 0.1, 2, 3],
    [2, 1, 12, 18],
  ])("scales %d, %d give radius %d and margin %d", (sx, sy, radius, margin) => {
    expect(exportBlurRadius(sx, sy)).toEqual({ radius, margin });
  });
});
