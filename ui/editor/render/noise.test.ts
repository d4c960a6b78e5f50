import { describe, expect, it } from "vitest";
import { fnv1a32, mulberry32, noiseCacheKey, noisePixels, viewNoiseSize } from "./noise";

// The generator as its author published it; ours must produce the same sequence.
function publishedMulberry32(seed: number): () => number {
  let a = seed;
  return () => {
    let t = (a += 0x6d2b79f5);
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

describe("fnv1a32", () => {
  it.each([
    ["", 0x811c9dc5],
    ["a", 0xe40c292c],
    ["foobar", 0xbf9cf968],
  ])("hashes %j to the FNV-1a test vector", (text, hash) => {
    expect(fnv1a32(text)).toBe(hash);
  });

  it("hashes UTF-16 code units, not bytes", () => {
    expect(fnv1a32("é")).toBe(Math.imul(0x811c9dc5 ^ 0xe9, 16777619) >>> 0);
  });
});

describe("mulberry32", () => {
  it("starts at the published first value for seed 1", () => {
    expect(mulberry32(1)()).toBe(0.6270739405881613);
  });

  it.each([0, 1, 42, 0xffffffff, fnv1a32("layer_1")])("follows the published sequence from seed %d", (seed) => {
    const ours = mulberry32(seed);
    const reference = publishedMulberry32(seed);
    for (let draw = 0; draw < 1000; draw += 1) {
      const value = ours();
      expect(value).toBe(reference());
      expect(value).toBeGreaterThanOrEqual(0);
      expect(value).toBeLessThan(1);
    }
  });
});

describe("noisePixels", () => {
  it("fills rows with red, green and blue from consecutive draws and opaque alpha", () => {
    const draw = mulberry32(fnv1a32("layer_7"));
    const pixels = noisePixels("layer_7", 3, 2);
    expect(pixels).toHaveLength(3 * 2 * 4);
    for (let pixel = 0; pixel < 6; pixel += 1) {
      const channels = Array.from(pixels.subarray(pixel * 4, pixel * 4 + 4));
      expect(channels).toEqual([Math.floor(draw() * 256), Math.floor(draw() * 256), Math.floor(draw() * 256), 255]);
    }
  });

  it("gives the same pattern for the same id and a different one for another id", () => {
    expect(noisePixels("layer_3", 16, 16)).toEqual(noisePixels("layer_3", 16, 16));
    expect(noisePixels("layer_3", 16, 16)).not.toEqual(noisePixels("layer_4", 16, 16));
  });
});

describe("view noise picture", () => {
  it.each([
    [10.4, 20.6, 10, 21],
    [0.2, 0, 1, 1],
  ])("a %d × %d layer uses a %d × %d picture", (width, height, pictureWidth, pictureHeight) => {
    expect(viewNoiseSize(width, height)).toEqual({ width: pictureWidth, height: pictureHeight });
  });

  it("keys the cache by id and size", () => {
    expect(noiseCacheKey("layer_2", 40, 30)).toBe("layer_2:40x30");
  });
});
