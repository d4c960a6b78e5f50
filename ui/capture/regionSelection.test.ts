import { isSelectableRegion, mapDrag } from "./regionSelection";

const FULL_HD_STAGE = { left: 0, top: 0, width: 1920, height: 1080 };
const UHD_IMAGE = { width: 3840, height: 2160 };

describe("mapping a drag from page to image pixels", () => {
  it.each([
    {
      name: "a 1920 × 1080 stage over a 3840 × 2160 capture doubles the region",
      start: { x: 100, y: 100 }, end: { x: 300, y: 200 }, stage: FULL_HD_STAGE, image: UHD_IMAGE,
      display: { left: 100, top: 100, width: 200, height: 100 }, region: { x: 200, y: 200, width: 400, height: 200 },
    },
    {
      name: "dragging from bottom-right to top-left gives the same region",
      start: { x: 300, y: 200 }, end: { x: 100, y: 100 }, stage: FULL_HD_STAGE, image: UHD_IMAGE,
      display: { left: 100, top: 100, width: 200, height: 100 }, region: { x: 200, y: 200, width: 400, height: 200 },
    },
    {
      name: "a drag beyond the window edges is clamped to the stage",
      start: { x: -50, y: 1000 }, end: { x: 2500, y: 1200 }, stage: FULL_HD_STAGE, image: UHD_IMAGE,
      display: { left: 0, top: 1000, width: 1920, height: 80 }, region: { x: 0, y: 2000, width: 3840, height: 160 },
    },
    {
      name: "positions are taken relative to the stage's place on the page",
      start: { x: 60, y: 40 }, end: { x: 160, y: 90 }, stage: { left: 50, top: 30, width: 500, height: 250 },
      image: { width: 1000, height: 500 },
      display: { left: 10, top: 10, width: 100, height: 50 }, region: { x: 20, y: 20, width: 200, height: 100 },
    },
    {
      name: "fractions are kept for the crop to round",
      start: { x: 1, y: 1 }, end: { x: 4, y: 2 }, stage: { left: 0, top: 0, width: 3, height: 3 },
      image: { width: 10, height: 10 },
      display: { left: 1, top: 1, width: 2, height: 1 }, region: { x: 10 / 3, y: 10 / 3, width: 20 / 3, height: 10 / 3 },
    },
    {
      name: "a drag wholly outside the stage collapses to its edge",
      start: { x: 2000, y: 50 }, end: { x: 2100, y: 60 }, stage: FULL_HD_STAGE, image: UHD_IMAGE,
      display: { left: 1920, top: 50, width: 0, height: 10 }, region: { x: 3840, y: 100, width: 0, height: 20 },
    },
  ])("$name", ({ start, end, stage, image, display, region }) => {
    const mapped = mapDrag(start, end, stage, image);
    expect(mapped?.display).toEqual(display);
    expect(mapped?.region.x).toBeCloseTo(region.x, 9);
    expect(mapped?.region.y).toBeCloseTo(region.y, 9);
    expect(mapped?.region.width).toBeCloseTo(region.width, 9);
    expect(mapped?.region.height).toBeCloseTo(region.height, 9);
  });

  it.each([
    ["the image size is unknown", FULL_HD_STAGE, { width: 0, height: 0 }],
    ["the image height is not a number", FULL_HD_STAGE, { width: 10, height: Number.NaN }],
    ["the stage has no size yet", { left: 0, top: 0, width: 0, height: 0 }, UHD_IMAGE],
  ])("maps nothing while %s", (_, stage, image) => {
    expect(mapDrag({ x: 0, y: 0 }, { x: 100, y: 100 }, stage, image)).toBeNull();
  });
});

describe("the four-pixel minimum", () => {
  it.each([
    [{ x: 0, y: 0, width: 0, height: 0 }, false],
    [{ x: 0, y: 0, width: 4, height: 100 }, false],
    [{ x: 0, y: 0, width: 100, height: 4 }, false],
    [{ x: 0, y: 0, width: 4.01, height: 4.01 }, true],
    [{ x: 0, y: 0, width: 5, height: 5 }, true],
  ])("%j selects a region: %s", (region, selectable) => {
    expect(isSelectableRegion(region)).toBe(selectable);
  });

  it("measures the minimum in image pixels, not page pixels", () => {
    // 3 page pixels on a stage shown at half size are 6 image pixels; 8 at double size are 4.
    const mapped = mapDrag({ x: 10, y: 10 }, { x: 13, y: 13 }, { left: 0, top: 0, width: 100, height: 100 }, { width: 200, height: 200 });
    expect(mapped !== null && isSelectableRegion(mapped.region)).toBe(true);
    const shrunk = mapDrag({ x: 10, y: 10 }, { x: 18, y: 18 }, { left: 0, top: 0, width: 100, height: 100 }, { width: 50, height: 50 });
    expect(shrunk !== null && isSelectableRegion(shrunk.region)).toBe(false);
  });
});
