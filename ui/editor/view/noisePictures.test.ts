import { describe, expect, it } from "vitest";
import { createNoisePictureCache, type NoiseRenderer } from "./noisePictures";

/** A renderer whose URL has one character per pixel, and that counts what it makes. */
function countingRenderer(): { render: NoiseRenderer; made: string[] } {
  const made: string[] = [];
  const render: NoiseRenderer = (layerId, width, height) => {
    made.push(`${layerId}:${width}x${height}`);
    return "n".repeat(width * height);
  };
  return { render, made };
}

describe("the noise picture cache", () => {
  it("holds one picture per layer while its box is resized through twenty sizes", () => {
    const { render, made } = countingRenderer();
    const cache = createNoisePictureCache(render, { maxCharacters: 1_000_000 });
    for (let step = 1; step <= 20; step += 1) cache.picture("noise_1", 100 + step, 80);

    expect(made).toHaveLength(20);
    expect(cache.heldLayers()).toBe(1);
    expect(cache.heldCharacters()).toBe(120 * 80);
  });

  it("makes a picture once for repeated redraws at the same size", () => {
    const { render, made } = countingRenderer();
    const cache = createNoisePictureCache(render, { maxCharacters: 1_000_000 });
    const first = cache.picture("noise_1", 50, 40);
    expect(cache.picture("noise_1", 50, 40)).toBe(first);
    expect(made).toEqual(["noise_1:50x40"]);
  });

  it("lets the least recently drawn layers go past the character limit, never the one just drawn", () => {
    const { render, made } = countingRenderer();
    const cache = createNoisePictureCache(render, { maxCharacters: 25_000 });
    cache.picture("a", 100, 100);
    cache.picture("b", 100, 100);
    cache.picture("a", 100, 100);
    cache.picture("c", 100, 100);

    expect(cache.heldLayers()).toBe(2);
    expect(cache.heldCharacters()).toBeLessThanOrEqual(25_000);
    cache.picture("a", 100, 100);
    cache.picture("c", 100, 100);
    expect(made).toEqual(["a:100x100", "b:100x100", "c:100x100"]);

    const huge = cache.picture("d", 300, 300);
    expect(huge).toHaveLength(90_000);
    expect(cache.heldLayers()).toBe(1);
    expect(cache.picture("d", 300, 300)).toBe(huge);
  });

  it("keeps nothing when no picture could be made", () => {
    const cache = createNoisePictureCache(() => null, { maxCharacters: 1_000 });
    expect(cache.picture("noise_1", 10, 10)).toBeNull();
    expect(cache.heldLayers()).toBe(0);
  });
});
