import { describe, expect, it } from "vitest";
import type { AnnotationLayer } from "./annotationLayer";
import { createLayerIdSequence } from "./layerIds";
import { createLayerService } from "./layerService";

function freshService() {
  return createLayerService(createLayerIdSequence());
}

function unwrap<T>(result: { ok: true; data: T } | { ok: false; error: { key: string } }): T {
  if (!result.ok) throw new Error(`unexpected failure: ${result.error.key}`);
  return result.data;
}

function rect(service = freshService()): AnnotationLayer {
  return unwrap(service.createRectLayer({ x: 0, y: 0, width: 20, height: 20 }, "#ef4444", 3, "transparent"));
}

function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null) {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}

describe("geometry helpers", () => {
  it.each([
    ["a drag to the lower right", [10, 20, 40, 60], { x: 10, y: 20, width: 30, height: 40 }],
    ["a drag to the upper left", [40, 60, 10, 20], { x: 10, y: 20, width: 30, height: 40 }],
    ["a click without movement", [5, 5, 5, 5], { x: 5, y: 5, width: 1, height: 1 }],
    ["a drag thinner than a pixel", [0, 0, 0.25, 8], { x: 0, y: 0, width: 1, height: 8 }],
  ] as const)("normalizeBounds of %s", (_, [x1, y1, x2, y2], expected) => {
    expect(freshService().normalizeBounds(x1, y1, x2, y2)).toEqual(expected);
  });

  it.each([
    ["no numbers", [], { x: 0, y: 0, width: 1, height: 1 }],
    ["a lone number", [7], { x: 0, y: 0, width: 1, height: 1 }],
    ["a single point", [12, 30], { x: 12, y: 30, width: 1, height: 1 }],
    ["a zig-zag", [10, 50, 30, 20, 20, 40], { x: 10, y: 20, width: 20, height: 30 }],
  ] as const)("computeBoundsFromPoints of %s", (_, points, expected) => {
    expect(freshService().computeBoundsFromPoints(points)).toEqual(expected);
  });
});

describe("creators", () => {
  it("a line between two equal points has unit bounds and keeps both points", () => {
    const line = unwrap(freshService().createArrowLayer(8, 9, 8, 9, "#000", 2));
    expect(line.bounds).toEqual({ x: 8, y: 9, width: 1, height: 1 });
    expect(line.points).toEqual([8, 9, 8, 9]);
  });

  it("an arrow keeps the drag direction in its points while its bounds are normalised", () => {
    const arrow = unwrap(freshService().createArrowLayer(100, 80, 20, 10, "#111", 4));
    expect(arrow).toEqual({
      id: "layer_1", type: "arrow", name: "Arrow", visible: true, locked: false,
      bounds: { x: 20, y: 10, width: 80, height: 70 }, points: [100, 80, 20, 10],
      stroke: "#111", strokeWidth: 4, opacity: 1,
    });
  });

  it.each([
    [1, { text: "1", name: "Step 1", x: 86, y: 186 }],
    [2.9, { text: "2", name: "Step 2", x: 86, y: 186 }],
  ])("createStepLayer numbered %d", (number, expected) => {
    const step = unwrap(freshService().createStepLayer(100, 200, number, "#ef4444"));
    expect(step).toMatchObject({
      name: expected.name, text: expected.text, bounds: { x: expected.x, y: expected.y, width: 28, height: 28 },
      stroke: "#ef4444", fill: "#ef4444", strokeWidth: 0, fontSize: 13, fontWeight: "700", textAlign: "center",
    });
  });

  it.each([0, 0.5, -3, Infinity, NaN])("createStepLayer refuses the number %d", (number) => {
    expect(freshService().createStepLayer(0, 0, number, "#000")).toEqual({
      ok: false, error: { key: "errors.step_number_must_be_a_positive_integer" },
    });
  });

  it("a large step badge scales its font and rounds its corner to whole pixels", () => {
    const step = unwrap(freshService().createStepLayer(10.4, 10.6, 3, "#000", 50));
    expect(step.bounds).toEqual({ x: -15, y: -14, width: 50, height: 50 });
    expect(step.fontSize).toBe(23);
  });

  it.each([
    ["pen with no samples", (s: ReturnType<typeof freshService>) => s.createPenLayer([], "#000", 2),
      "errors.pen_layer_requires_at_least_one_coordinate_point"],
    ["pen with a lone number", (s: ReturnType<typeof freshService>) => s.createPenLayer([3], "#000", 2),
      "errors.pen_layer_requires_at_least_one_coordinate_point"],
    ["rectangle with negative width", (s: ReturnType<typeof freshService>) =>
      s.createRectLayer({ x: 0, y: 0, width: -1, height: 5 }, "#000", 2, "transparent"),
      "errors.layer_bounds_cannot_be_negative"],
    ["blur with negative height", (s: ReturnType<typeof freshService>) =>
      s.createLayer("blur", { x: 0, y: 0, width: 5, height: -0.5 }), "errors.layer_bounds_cannot_be_negative"],
  ])("%s fails", (_, create, key) => {
    expect(create(freshService())).toEqual({ ok: false, error: { key } });
  });

  it("a failed creation does not use up an id", () => {
    const service = freshService();
    service.createLayer("noise", { x: 0, y: 0, width: -1, height: 1 });
    expect(unwrap(service.createLayer("noise", { x: 0, y: 0, width: 1, height: 1 })).id).toBe("layer_1");
  });

  it.each([
    ["blackout", { fill: "#000000", name: "Blackout", opacity: 1 }],
    ["blur", { name: "Blur", opacity: 1 }],
    ["noise", { name: "Noise", opacity: 1 }],
  ] as const)("createLayer gives a %s box its kind's defaults", (type, expected) => {
    const layer = unwrap(freshService().createLayer(type, { x: 1, y: 2, width: 3, height: 4 }));
    expect(layer).toEqual({ id: "layer_1", type, visible: true, locked: false, bounds: { x: 1, y: 2, width: 3, height: 4 }, ...expected });
  });

  it("a highlight is translucent yellow at opacity 0.8 unless given a fill", () => {
    const service = freshService();
    const bounds = { x: 0, y: 0, width: 10, height: 10 };
    expect(unwrap(service.createHighlightLayer(bounds))).toMatchObject({ fill: "rgba(250, 204, 21, 0.4)", opacity: 0.8 });
    expect(unwrap(service.createHighlightLayer(bounds, "#0f0")).fill).toBe("#0f0");
  });

  it("a callout carries its pointer tip and no font style", () => {
    const callout = unwrap(freshService().createCalloutLayer(
      { x: 0, y: 0, width: 100, height: 40 }, "Hi", "#111", "#fff", { x: 120, y: 60 }, 16, "Inter", "bold"));
    expect(callout).toMatchObject({ tailX: 120, tailY: 60, name: "Comment", stroke: "#111", fill: "#fff" });
    expect(callout).not.toHaveProperty("fontStyle");
  });

  it("creators copy what they are given and list fields in stored order", () => {
    const points = [1, 2, 3, 4];
    const bounds = { x: 0, y: 0, width: 5, height: 5 };
    const service = freshService();
    const pen = unwrap(service.createPenLayer(points, "#000", 2));
    const text = unwrap(service.createTextLayer(bounds, "a", "#123", 20, "Inter", "bold", "italic", "right"));
    points[0] = 99;
    expect(pen.points).toEqual([1, 2, 3, 4]);
    expect(text.bounds).not.toBe(bounds);
    expect(Object.keys(text)).toEqual([
      "id", "type", "name", "visible", "locked", "bounds", "text", "stroke", "fill", "opacity",
      "fontSize", "fontFamily", "fontWeight", "fontStyle", "textAlign",
    ]);
  });
});

describe("ids", () => {
  it("count up from layer_1 within a run", () => {
    const service = freshService();
    expect([rect(service).id, rect(service).id]).toEqual(["layer_1", "layer_2"]);
  });

  it("after restoring layers 1 to 5 in a fresh run, the first new layer is added at once", () => {
    const stored = deepFreeze([1, 2, 3, 4, 5].map((n) => ({ ...rect(), id: `layer_${n}` })));
    const service = freshService();
    service.reserveIds(stored);
    const added = service.addLayer(stored, rect(service));
    expect(added.ok).toBe(true);
    expect(unwrap(added).at(-1)?.id).toBe("layer_6");
  });

  it("ignore foreign and oversized ids when reserving", () => {
    const service = freshService();
    service.reserveIds([{ ...rect(), id: "imported" }, { ...rect(), id: `layer_${"9".repeat(20)}` }]);
    expect(rect(service).id).toBe("layer_1");
  });
});

describe("edits", () => {
  it("moving a callout moves its pointer tip; moving a pen stroke moves every sample", () => {
    const service = freshService();
    const callout = deepFreeze(unwrap(service.createCalloutLayer(
      { x: 10, y: 10, width: 50, height: 20 }, "t", "#000", "#fff", { x: 5, y: 40 }, 14, "Inter", "normal")));
    const pen = deepFreeze(unwrap(service.createPenLayer([0, 0, 10, 5, 20, 0], "#000", 2)));
    expect(service.moveLayer(callout, 3, -4)).toMatchObject({ bounds: { x: 13, y: 6 }, tailX: 8, tailY: 36 });
    expect(service.moveLayer(pen, 3, -4)).toMatchObject({ bounds: { x: 3, y: -4 }, points: [3, -4, 13, 1, 23, -4] });
  });

  it.each([
    [3, 4, 10, 10],
    [10.4, 25.6, 10, 26],
    [120, 80, 120, 80],
  ])("resizeLayer to %d × %d gives %d × %d and keeps the top-left corner", (width, height, w, h) => {
    const layer = deepFreeze({ ...rect(), bounds: { x: 7, y: 9, width: 50, height: 50 } });
    expect(freshService().resizeLayer(layer, width, height).bounds).toEqual({ x: 7, y: 9, width: w, height: h });
  });

  it("resizing a text keeps its font size and resizing a line keeps its drawing", () => {
    const service = freshService();
    const text = deepFreeze(unwrap(service.createTextLayer(
      { x: 0, y: 0, width: 40, height: 20 }, "a", "#000", 24, "Inter", "bold", "normal", "left")));
    const line = deepFreeze(unwrap(service.createLineLayer(0, 0, 30, 30, "#000", 2)));
    expect(service.resizeLayer(text, 200, 100).fontSize).toBe(24);
    expect(service.resizeLayer(line, 200, 100).points).toEqual([0, 0, 30, 30]);
  });
});

describe("list operations", () => {
  function threeLayers() {
    const service = freshService();
    return { service, layers: deepFreeze([rect(service), rect(service), rect(service)]) };
  }

  it.each([
    ["the bottom layer to the top", "layer_1", 2, ["layer_2", "layer_3", "layer_1"]],
    ["the top layer to the bottom", "layer_3", 0, ["layer_3", "layer_1", "layer_2"]],
    ["a layer onto its own place", "layer_2", 1, ["layer_1", "layer_2", "layer_3"]],
  ])("reorderLayer moves %s", (_, id, target, order) => {
    const { service, layers } = threeLayers();
    expect(unwrap(service.reorderLayer(layers, id, target)).map((layer) => layer.id)).toEqual(order);
  });

  it.each([
    ["index length", "layer_1", 3, "errors.target_index_out_of_range"],
    ["a negative index", "layer_1", -1, "errors.target_index_out_of_range"],
    ["a fractional index", "layer_1", 0.5, "errors.target_index_out_of_range"],
    ["an unknown id", "layer_9", 0, "Layer not found: layer_9"],
  ])("reorderLayer to %s fails", (_, id, target, key) => {
    const { service, layers } = threeLayers();
    expect(service.reorderLayer(layers, id, target)).toEqual({ ok: false, error: { key } });
  });

  it("addLayer refuses an id already present and puts new layers on top", () => {
    const { service, layers } = threeLayers();
    expect(service.addLayer(layers, layers[1] as AnnotationLayer)).toEqual({
      ok: false, error: { key: "Layer already exists: layer_2" },
    });
    const added = unwrap(service.addLayer(layers, rect(service)));
    expect(added.map((layer) => layer.id)).toEqual(["layer_1", "layer_2", "layer_3", "layer_4"]);
  });

  it("removeLayer and updateLayer name a missing id", () => {
    const { service, layers } = threeLayers();
    expect(service.removeLayer(layers, "nope")).toEqual({ ok: false, error: { key: "Layer not found: nope" } });
    expect(service.updateLayer(layers, "nope", { text: "x" })).toEqual({ ok: false, error: { key: "Layer not found: nope" } });
    expect(unwrap(service.removeLayer(layers, "layer_2")).map((layer) => layer.id)).toEqual(["layer_1", "layer_3"]);
  });

  it("updateLayer merges the patch, replaces a patched rectangle whole and shares untouched layers", () => {
    const { service, layers } = threeLayers();
    const updated = unwrap(service.updateLayer(layers, "layer_2", { bounds: { x: 1, y: 1, width: 2, height: 2 }, stroke: "#fff" }));
    expect(updated[1]).toMatchObject({ id: "layer_2", stroke: "#fff", strokeWidth: 3, bounds: { x: 1, y: 1, width: 2, height: 2 } });
    expect(updated[0]).toBe(layers[0]);
    expect(updated[2]).toBe(layers[2]);
  });

  it("setAllVisibility changes only the layers that differ", () => {
    const { service, layers } = threeLayers();
    const hidden = service.setAllVisibility(layers, false);
    expect(hidden.map((layer) => layer.visible)).toEqual([false, false, false]);
    const again = service.setAllVisibility(hidden, false);
    expect(again).not.toBe(hidden);
    expect(again[0]).toBe(hidden[0]);
  });
});
