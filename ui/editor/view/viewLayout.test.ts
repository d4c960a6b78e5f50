import { describe, expect, it } from "vitest";
import { computeGeometry } from "../model/frameGeometry";
import { DEFAULT_FRAME_STYLE } from "../model/frameStyle";
import { canvasKeyAction } from "./canvasKeys";
import { pointerToImagePoint } from "./pointerMapping";
import { computeViewLayout, innerSize } from "./viewLayout";

function geometry(width: number, height: number, changes = {}) {
  const result = computeGeometry({ ...DEFAULT_FRAME_STYLE, ...changes }, width, height);
  if (!result.ok) throw new Error(result.error.key);
  return result.data;
}

describe("computeViewLayout", () => {
  it("never enlarges a frame that fits", () => {
    const layout = computeViewLayout(geometry(400, 200), { width: 400, height: 200 }, { width: 800, height: 600 }, 1, 55);
    expect(layout.scale).toBe(1);
    expect(layout.frame).toEqual({ width: 448, height: 248 });
    expect(layout.content).toEqual({ x: 24, y: 24, width: 400, height: 200 });
  });

  it("reduces a large frame to the available space and multiplies by the zoom", () => {
    const frame = geometry(1000, 500);
    const fitted = computeViewLayout(frame, { width: 1000, height: 500 }, { width: 800, height: 600 }, 1, 55);
    expect(fitted.scale).toBeCloseTo(768 / 1048);
    const zoomed = computeViewLayout(frame, { width: 1000, height: 500 }, { width: 800, height: 600 }, 2, 55);
    expect(zoomed.scale).toBeCloseTo((2 * 768) / 1048);
  });

  it("keeps at least 180 × 160 of space in a tiny area", () => {
    const layout = computeViewLayout(geometry(1000, 1000, { paddingPx: 0 }), { width: 1000, height: 1000 }, { width: 10, height: 10 }, 1, 0);
    expect(layout.scale).toBeCloseTo(160 / 1000);
  });

  it("shapes the frame's corners and shadow from the style and the scale", () => {
    const layout = computeViewLayout(geometry(2000, 1000), { width: 2000, height: 1000 }, { width: 1056, height: 1000 }, 1, 55);
    expect(layout.scale).toBeCloseTo(0.5);
    expect(layout.frameRadius).toBeCloseTo(12 * 0.5 + 2);
    expect(layout.contentRadius).toBeCloseTo(6);
    const [offset, blur, opacity] = (/^0 ([\d.]+)px ([\d.]+)px rgba\(0, 0, 0, ([\d.]+)\)$/.exec(layout.frameShadow) ?? []).slice(1).map(Number);
    expect(offset).toBe(13.5);
    expect(blur).toBeCloseTo(12 + 26.4 * 0.5);
    expect(opacity).toBeCloseTo(0.55 * 0.45);
    const square = computeViewLayout(geometry(100, 100, { borderRadiusPx: 0 }), { width: 100, height: 100 }, { width: 800, height: 600 }, 1, 55);
    expect(square.frameRadius).toBe(4);
  });

  it("gives separate image scales when the content box stretches the image", () => {
    const frame = geometry(1000, 500, { insetPercent: 10, paddingPx: 0 });
    const layout = computeViewLayout(frame, { width: 1000, height: 500 }, { width: 1032, height: 632 }, 1, 0);
    expect(layout.content).toMatchObject({ width: 800, height: 300 });
    expect(layout.imageScaleX).toBeCloseTo(0.8);
    expect(layout.imageScaleY).toBeCloseTo(0.6);
  });
});

describe("innerSize", () => {
  it("is 800 × 600 until measured, then the measured size inside the fixed padding", () => {
    expect(innerSize(null)).toEqual({ width: 800, height: 600 });
    expect(innerSize({ width: 1032, height: 760 })).toEqual({ width: 1000, height: 600 });
    expect(innerSize({ width: 20, height: 100 })).toEqual({ width: 0, height: 0 });
  });
});

describe("pointerToImagePoint", () => {
  const box = { x: 100, y: 50, width: 300, height: 100 };
  const image = { width: 200, height: 100 };

  it.each([
    [100, 50, 0, 0],
    [400, 150, 200, 100],
    [250, 100, 100, 50],
    [101, 51, 1, 1],
    [399.9, 50, 200, 0],
    [20, 500, 0, 100],
    [700, -30, 200, 0],
  ])("client (%d, %d) on a 3:1 box showing a 2:1 image is image point (%d, %d)", (clientX, clientY, x, y) => {
    expect(pointerToImagePoint(clientX, clientY, box, image)).toEqual({ x, y });
  });
});

describe("canvasKeyAction", () => {
  const press = (key: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }> = {}) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    ...mods,
  });

  it.each([
    [press("Escape"), true, "clearSelection"],
    [press("Delete"), true, "deleteSelected"],
    [press("Backspace"), true, "deleteSelected"],
    [press("Delete"), false, null],
    [press("z", { ctrlKey: true }), false, "undo"],
    [press("Z", { metaKey: true }), false, "undo"],
    [press("Z", { ctrlKey: true, shiftKey: true }), false, "redo"],
    [press("y", { ctrlKey: true }), false, "redo"],
    [press("Y", { metaKey: true }), false, "redo"],
    [press("z"), true, null],
    [press("r"), true, null],
    [press("a", { ctrlKey: true }), true, null],
  ])("%j with a selection %s gives %s", (key, hasSelection, action) => {
    expect(canvasKeyAction(key, hasSelection)).toBe(action);
  });
});
