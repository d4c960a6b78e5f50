import { describe, expect, it } from "vitest";
import type { AnnotationLayer } from "../model/annotationLayer";
import { createLayerService } from "../model/layerService";
import { hitSlop, hitTestLayers, MIN_HIT_SCREEN_PX, onResizeHandle, resizeHandleBox, type MeasureText } from "./hitTest";

const service = createLayerService();

function made(result: ReturnType<typeof service.createLayer>): AnnotationLayer {
  if (!result.ok) throw new Error(result.error.key);
  return result.data;
}

/** Every character is half the font size wide; ascent 0.8 and descent 0.2 of the size. */
const measure: MeasureText = (text, font) => {
  const size = Number(/(\d+(?:\.\d+)?)px/.exec(font)?.[1] ?? 0);
  return { width: text.length * size * 0.5, ascent: size * 0.8, descent: size * 0.2 };
};

const hits = (layer: AnnotationLayer, x: number, y: number) => hitTestLayers([layer], { x, y }, measure) === layer;

const box = { x: 100, y: 100, width: 80, height: 40 };
const pen = made(service.createPenLayer([0, 0, 100, 0, 100, 100], "#000", 4));
const arrow = made(service.createArrowLayer(0, 50, 100, 50, "#000", 3));
const line = made(service.createLineLayer(0, 50, 100, 50, "#000", 3));
const rect = made(service.createRectLayer(box, "#000", 4, "transparent"));
const circle = made(service.createCircleLayer(box, "#000", 2, "transparent"));
const text = made(service.createTextLayer(box, "Hello\n\nWorld!", "#000", 20, "Inter", "bold", "normal", "left"));
const centredText = made(service.createTextLayer(box, "Hi", "#000", 20, "Inter", "bold", "normal", "center"));
const callout = made(service.createCalloutLayer(box, "Note", "#000", "#fff", { x: 120, y: 164 }, 14, "Inter", "600"));
const step = made(service.createStepLayer(140, 120, 1, "#f00", 40));
const wideStep = { ...step, bounds: { ...step.bounds, width: 40, height: 20 } };
const highlight = made(service.createHighlightLayer(box));
const blur = made(service.createLayer("blur", box, { name: "manual-blur" }));

describe("hit areas per kind", () => {
  it.each<[string, AnnotationLayer, number, number, boolean]>([
    ["pen on its stroke", pen, 50, 1.9, true],
    ["pen just off its stroke", pen, 50, 2.5, false],
    ["pen inside the area it encloses", pen, 60, 40, false],
    ["pen at a joint, within the round join", pen, 101, -1, true],
    ["line on the segment", line, 50, 51, true],
    ["line beyond its round cap", line, 102, 50, false],
    ["line where an arrow has its head", line, 92, 53, false],
    ["arrow in its head", arrow, 92, 53, true],
    ["arrow beside the shaft", arrow, 50, 53, false],
    ["transparent rect inside", rect, 140, 120, true],
    ["rect on the outer half of its outline", rect, 110, 98.5, true],
    ["rect outside", rect, 140, 97, false],
    ["rect in the rounded-off corner", rect, 98.5, 98.5, false],
    ["transparent circle inside", circle, 140, 120, true],
    ["circle in its bounding-box corner", circle, 102, 102, false],
    ["text on a glyph of the first line", text, 105, 115, true],
    ["text beyond the end of the first line", text, 160, 115, false],
    ["text on the empty second line", text, 110, 135, false],
    ["text on the third line", text, 110, 160, true],
    ["centred text on its glyphs", centredText, 140, 115, true],
    ["centred text left of its glyphs", centredText, 105, 115, false],
    ["callout inside the bubble", callout, 110, 110, true],
    ["callout in its pointer", callout, 121, 150, true],
    ["callout beside its pointer", callout, 100, 150, false],
    ["step on the disc", step, 140, 120, true],
    ["step in the corner of its box", step, 122, 102, false],
    ["40 × 20 step beyond its height, inside radius 20", wideStep, 140, 128, true],
    ["highlight anywhere in its box", highlight, 179, 139, true],
    ["blur in its box", blur, 100, 100, true],
    ["blur outside", blur, 181, 120, false],
  ])("%s", (_, layer, x, y, expected) => {
    expect(hits(layer, x, y)).toBe(expected);
  });
});

describe("hitTestLayers", () => {
  it("prefers the topmost layer", () => {
    expect(hitTestLayers([rect, highlight], { x: 140, y: 120 }, measure)).toBe(highlight);
    expect(hitTestLayers([highlight, rect], { x: 140, y: 120 }, measure)).toBe(rect);
  });

  it("never hits a hidden layer, falling through to the one below", () => {
    const hidden = { ...highlight, visible: false };
    expect(hitTestLayers([rect, hidden], { x: 140, y: 120 }, measure)).toBe(rect);
    expect(hitTestLayers([hidden], { x: 140, y: 120 }, measure)).toBeNull();
  });

  it("ignores layers of a kind this build does not know", () => {
    const unknown = { ...highlight, type: "sticker" } as unknown as AnnotationLayer;
    expect(hitTestLayers([unknown], { x: 140, y: 120 }, measure)).toBeNull();
  });
});

describe("onResizeHandle", () => {
  it.each([
    [177, 137, true],
    [187, 147, true],
    [182, 142, true],
    [175, 137, false],
    [189, 142, false],
  ])("(%d, %d) on the handle of an 80 × 40 box at 100, 100: %s", (x, y, expected) => {
    expect(onResizeHandle(rect, { x, y })).toBe(expected);
  });
});

describe("hit areas on screen at any zoom", () => {
  // The usual fit of a large capture in the 860 × 560 window is 0.3–0.4 screen pixels per
  // image pixel; the others are zoomed in and out from there.
  const SCALES = [0.25, 0.35, 1, 2, 4];
  const thinLine = made(service.createLineLayer(0, 300, 400, 300, "#000", 2));
  const thinPen = made(service.createPenLayer([0, 300, 400, 300], "#000", 2));
  const smallBox = made(service.createLayer("blackout", { x: 200, y: 200, width: 3, height: 3 }));
  const wideRect = made(service.createRectLayer({ x: 100, y: 100, width: 300, height: 200 }, "#000", 12, "transparent"));

  /** Whether a press `screenPx` screen pixels from the layer's edge, across it, takes the layer. */
  const takenAt = (layer: AnnotationLayer, point: (offset: number) => { x: number; y: number }, scale: number, screenPx: number) =>
    hitTestLayers([layer], point(screenPx / scale), measure, hitSlop(scale)) === layer;

  it.each(SCALES)("at %s, a 2 px line or pen stroke is taken up to 6 screen px off it, and not at 8", (scale) => {
    for (const layer of [thinLine, thinPen]) {
      expect(takenAt(layer, (d) => ({ x: 200, y: 300 + d }), scale, MIN_HIT_SCREEN_PX - 0.1)).toBe(true);
      expect(takenAt(layer, (d) => ({ x: 200, y: 300 - d }), scale, MIN_HIT_SCREEN_PX - 0.1)).toBe(true);
      expect(takenAt(layer, (d) => ({ x: 200, y: 300 + d }), scale, 8)).toBe(false);
    }
  });

  it.each(SCALES)("at %s, a 3 px box is taken 6 screen px beside it", (scale) => {
    expect(takenAt(smallBox, (d) => ({ x: 203 + d, y: 201 }), scale, MIN_HIT_SCREEN_PX - 0.1)).toBe(true);
    expect(takenAt(smallBox, (d) => ({ x: 203 + d, y: 201 }), scale, 8)).toBe(false);
  });

  it("a stroke already wider than the slop keeps its own width", () => {
    // 12 px wide at 4 screen px per image px: 24 screen px each side, more than the slop's 6.
    expect(hitTestLayers([wideRect], { x: 200, y: 100 - 5.9 }, measure, hitSlop(4))).toBe(wideRect);
    expect(hitTestLayers([wideRect], { x: 200, y: 100 - 6.1 }, measure, hitSlop(4))).toBeNull();
  });

  it.each(SCALES)("at %s, the resize handle is at least 12 screen px across and takes presses anywhere on it", (scale) => {
    const handle = resizeHandleBox(wideRect, hitSlop(scale));
    expect(handle.size * scale).toBeGreaterThanOrEqual(2 * MIN_HIT_SCREEN_PX - 1e-9);
    const centre = { x: handle.x + handle.size / 2, y: handle.y + handle.size / 2 };
    expect(centre.x).toBeGreaterThan(wideRect.bounds.x + wideRect.bounds.width);
    const reach = (MIN_HIT_SCREEN_PX - 0.5) / scale;
    for (const [dx, dy] of [[0, 0], [reach, reach], [-reach, reach], [reach, -reach], [-reach, -reach]] as const) {
      expect(onResizeHandle(wideRect, { x: centre.x + dx, y: centre.y + dy }, hitSlop(scale))).toBe(true);
    }
    expect(onResizeHandle(wideRect, { x: centre.x + handle.size, y: centre.y }, hitSlop(scale))).toBe(false);
  });

  it("a nonsense view scale falls back to the slop at scale 1", () => {
    expect([hitSlop(0), hitSlop(-1), hitSlop(Number.NaN), hitSlop(Infinity)]).toEqual(Array(4).fill(MIN_HIT_SCREEN_PX));
  });
});
