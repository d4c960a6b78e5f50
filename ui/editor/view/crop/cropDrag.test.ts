import { cropHandleCursor, dragCropBounds, handleAnchor, type CropHandle } from "./cropDrag";

// The box a crop starts with on a 1000 × 500 image: 10 % inside each edge.
const IMAGE = { width: 1000, height: 500 };
const START = { x: 100, y: 50, width: 800, height: 400 };

describe("dragging the crop box", () => {
  it.each<[string, CropHandle, number, number, [number, number, number, number]]>([
    ["moves the box", "move", 30, -20, [130, 30, 800, 400]],
    ["keeps fractions of a pixel", "move", 0.5, 0.25, [100.5, 50.25, 800, 400]],
    ["moved past the left edge, stops at it", "move", -300, 0, [0, 50, 800, 400]],
    ["moved past the top edge, stops at it", "move", 0, -90, [100, 0, 800, 400]],
    ["moved past the right edge, keeps its corner and shrinks", "move", 300, 0, [400, 50, 600, 400]],
    ["moved past the bottom edge, keeps its corner and shrinks", "move", 0, 200, [100, 250, 800, 250]],
    ["moved far off the right and bottom, stays 8 pixels inside", "move", 5000, 5000, [992, 492, 8, 8]],
    ["e widens", "e", 50, 99, [100, 50, 850, 400]],
    ["e past the right edge stops at it", "e", 300, 0, [100, 50, 900, 400]],
    ["e pulled across the box keeps 8 pixels", "e", -900, 0, [100, 50, 8, 400]],
    ["s past the bottom edge stops at it", "s", 0, 200, [100, 50, 800, 450]],
    ["s pulled across the box keeps 8 pixels", "s", 0, -600, [100, 50, 800, 8]],
    ["w moves the left edge", "w", -50, 0, [50, 50, 850, 400]],
    ["w past the left edge stops at it, the right edge stays", "w", -300, 0, [0, 50, 900, 400]],
    ["w pulled across the box keeps 8 pixels left of the right edge", "w", 900, 0, [892, 50, 8, 400]],
    ["n moves the top edge", "n", 0, 20, [100, 70, 800, 380]],
    ["n past the top edge stops at it, the bottom edge stays", "n", 0, -100, [100, 0, 800, 450]],
    ["n pulled across the box keeps 8 pixels above the bottom edge", "n", 0, 600, [100, 442, 800, 8]],
    ["nw past the top-left corner stops at both edges", "nw", -500, -500, [0, 0, 900, 450]],
    ["nw moves both near edges", "nw", -30, -20, [70, 30, 830, 420]],
    ["ne moves the top and right edges", "ne", 40, 10, [100, 60, 840, 390]],
    ["sw moves the left and bottom edges", "sw", 10, 40, [110, 50, 790, 440]],
    ["se past the bottom-right corner stops at both edges", "se", 500, 500, [100, 50, 900, 450]],
  ])("%s", (_, handle, dx, dy, [x, y, width, height]) => {
    expect(dragCropBounds(START, handle, dx, dy, IMAGE)).toEqual({ x, y, width, height });
  });

  it("starts every move from the box of the press, so moving back undoes the clamping", () => {
    const path: [CropHandle, number, number][] = [
      ["move", -300, -300],
      ["move", -50, 10],
      ["move", 0, 0],
    ];
    expect(path.map(([handle, dx, dy]) => dragCropBounds(START, handle, dx, dy, IMAGE))).toEqual([
      { x: 0, y: 0, width: 800, height: 400 },
      { x: 50, y: 60, width: 800, height: 400 },
      START,
    ]);
    expect(dragCropBounds(START, "se", 900, 900, IMAGE)).toEqual({ x: 100, y: 50, width: 900, height: 450 });
    expect(dragCropBounds(START, "se", -10, -10, IMAGE)).toEqual({ x: 100, y: 50, width: 790, height: 390 });
  });

  it("on an image smaller than the minimum the box sits at the corner with the minimum size", () => {
    expect(dragCropBounds({ x: 0.5, y: 0.5, width: 4, height: 4 }, "move", 3, 3, { width: 5, height: 5 })).toEqual({
      x: 0, y: 0, width: 8, height: 8,
    });
  });
});

describe("crop handles", () => {
  it.each<[Exclude<CropHandle, "move">, number, number]>([
    ["nw", 0, 0],
    ["n", 0.5, 0],
    ["ne", 1, 0],
    ["e", 1, 0.5],
    ["se", 1, 1],
    ["s", 0.5, 1],
    ["sw", 0, 1],
    ["w", 0, 0.5],
  ])("%s sits at (%d, %d) of the box with its own resize cursor", (handle, across, down) => {
    expect(handleAnchor(handle)).toEqual({ across, down });
    expect(cropHandleCursor(handle)).toBe(`${handle}-resize`);
  });

  it("the box itself has the move cursor", () => {
    expect(cropHandleCursor("move")).toBe("move");
  });
});
