import { checkCropBounds, cropPixelRect } from "./cropRect";

const LARGE = { width: 2000, height: 1000 };

describe("crop rounding", () => {
  it.each([
    ["fractions round down, corner and size alike", { x: 10.7, y: 20.2, width: 100.9, height: 50.5 }, LARGE, { left: 10, top: 20, width: 100, height: 50 }],
    ["a box reaching past the right edge is cut there", { x: 90, y: 0, width: 50, height: 50 }, { width: 100, height: 100 }, { left: 90, top: 0, width: 10, height: 50 }],
    ["a box reaching past the bottom edge is cut there", { x: 0, y: 60.5, width: 20, height: 80 }, { width: 100, height: 100 }, { left: 0, top: 60, width: 20, height: 40 }],
    ["a negative corner starts at the image edge", { x: -5.5, y: -3, width: 20, height: 30 }, { width: 100, height: 100 }, { left: 0, top: 0, width: 20, height: 30 }],
    ["the whole image", { x: 0, y: 0, width: 1280, height: 800 }, { width: 1280, height: 800 }, { left: 0, top: 0, width: 1280, height: 800 }],
    ["the smallest crop: 2 × 2", { x: 98, y: 98, width: 2, height: 2.9 }, { width: 100, height: 100 }, { left: 98, top: 98, width: 2, height: 2 }],
  ])("%s", (_, bounds, image, rect) => {
    expect(cropPixelRect(bounds, image)).toEqual({ ok: true, data: rect });
  });

  it.each([
    ["x 99 leaves one pixel of width", { x: 99, y: 0, width: 50, height: 50 }],
    ["a box wholly right of the image", { x: 150, y: 0, width: 50, height: 50 }],
    ["a box wholly below the image", { x: 0, y: 100, width: 50, height: 50 }],
    ["a width that rounds down to 1", { x: 0, y: 0, width: 1.99, height: 50 }],
    ["a corner that is not a number", { x: Number.NaN, y: 0, width: 50, height: 50 }],
    ["a corner at infinity", { x: Number.POSITIVE_INFINITY, y: 0, width: 50, height: 50 }],
  ])("%s is out of bounds", (_, bounds) => {
    expect(cropPixelRect(bounds, { width: 100, height: 100 })).toEqual({ ok: false, error: { key: "errors.crop_area_is_out_of_bounds" } });
  });

  it.each([
    [{ x: 0, y: 0, width: 1, height: 50 }],
    [{ x: 0, y: 0, width: 50, height: 1 }],
    [{ x: 0, y: 0, width: 0, height: 0 }],
    [{ x: 0, y: 0, width: -20, height: 50 }],
    [{ x: 0, y: 0, width: Number.NaN, height: 50 }],
  ])("%j is too small", (bounds) => {
    expect(checkCropBounds(bounds)).toEqual({ ok: false, error: { key: "errors.crop_area_is_too_small" } });
  });

  it("lets a box just above one pixel through the size check", () => {
    expect(checkCropBounds({ x: 0, y: 0, width: 1.01, height: 1.01 }).ok).toBe(true);
  });
});
