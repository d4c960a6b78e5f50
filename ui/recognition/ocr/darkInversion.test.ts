import { describe, expect, it } from "vitest";
import { invertRgbInPlace, isDarkImage, meanSampledLuminance } from "./darkInversion";

/** RGBA data of `count` pixels of one colour. */
function pixels(count: number, [r, g, b, a]: readonly [number, number, number, number]): Uint8ClampedArray {
  const data = new Uint8ClampedArray(count * 4);
  for (let index = 0; index < count; index += 1) data.set([r, g, b, a], index * 4);
  return data;
}

/** 32 pixels of `base` with the sampled pixels 0 and 16 set to `sampled`. */
function sampledOnly(base: readonly [number, number, number, number], sampled: readonly [number, number, number, number]) {
  const data = pixels(32, base);
  data.set(sampled, 0);
  data.set(sampled, 16 * 4);
  return data;
}

describe("the darkness test", () => {
  it.each([
    ["white text area", pixels(64, [255, 255, 255, 255]), false],
    ["a dark terminal", pixels(64, [30, 30, 30, 255]), true],
    // 0.299 × 110 + 0.587 × 110 + 0.114 × 110 = 110 exactly: not below the limit.
    ["a mean of exactly 110", pixels(64, [110, 110, 110, 255]), false],
    ["a mean just below 110", pixels(64, [109, 109, 109, 255]), true],
    ["a mostly transparent image", pixels(64, [0, 0, 0, 127]), false],
    ["an empty image", new Uint8ClampedArray(0), false],
    // Only pixels 0 and 16 are looked at: dark samples in a white image make it dark.
    ["dark sampled pixels only", sampledOnly([255, 255, 255, 255], [0, 0, 0, 255]), true],
    ["translucent dark samples skipped", sampledOnly([0, 0, 0, 255], [255, 255, 255, 100]), false],
  ])("%s", (_name, data, dark) => {
    expect(isDarkImage(data)).toBe(dark);
  });

  it("weights the channels by luminance", () => {
    expect(meanSampledLuminance(pixels(16, [255, 0, 0, 255]))).toBeCloseTo(0.299 * 255);
    expect(meanSampledLuminance(pixels(16, [0, 255, 0, 255]))).toBeCloseTo(0.587 * 255);
    expect(meanSampledLuminance(pixels(16, [0, 0, 255, 255]))).toBeCloseTo(0.114 * 255);
  });

  it("inverts colour and keeps alpha", () => {
    const data = new Uint8ClampedArray([0, 100, 255, 7, 20, 30, 40, 255]);
    invertRgbInPlace(data);
    expect([...data]).toEqual([255, 155, 0, 7, 235, 225, 215, 255]);
  });
});
