import { describe, expect, it } from "vitest";
import type { MeasureText } from "../render/hitTest";
import { createTestKit, fakeImage, type TestKit } from "../store/editorStoreTestKit";
import type { EditorTool } from "../store/editorTypes";
import { doubleClickAt, moveTo, pressAt, release, type Gesture, type GestureEnv } from "./canvasGestures";

const measure: MeasureText = (text, font) => {
  const size = Number(/(\d+(?:\.\d+)?)px/.exec(font)?.[1] ?? 0);
  return { width: text.length * size * 0.5, ascent: size * 0.8, descent: size * 0.2 };
};

async function canvasWith(tool: EditorTool = "select"): Promise<{ kit: TestKit; env: GestureEnv }> {
  const kit = createTestKit();
  await kit.store.getState().loadImageDataUrl(fakeImage(1000, 500));
  kit.store.getState().setActiveTool(tool);
  return { kit, env: { store: kit.store, layers: kit.layers, measure } };
}

/** Presses at the first point, moves through the others and releases at the last. */
function drag(env: GestureEnv, ...points: [number, number][]): void {
  const [first, ...rest] = points;
  if (first === undefined) return;
  let gesture: Gesture | null = pressAt(env, { x: first[0], y: first[1] });
  for (const [x, y] of rest) if (gesture !== null) gesture = moveTo(env, gesture, { x, y });
  if (gesture !== null) release(env, gesture);
}

const state = (kit: TestKit) => kit.store.getState();
const lastLayer = (kit: TestKit) => state(kit).layers.at(-1);

function addRect(kit: TestKit, bounds = { x: 100, y: 100, width: 80, height: 40 }) {
  const rect = kit.layers.createRectLayer(bounds, "#ef4444", 3, "transparent");
  if (!rect.ok) throw new Error(rect.error.key);
  state(kit).addLayer(rect.data);
  return rect.data;
}

describe("drawing tools", () => {
  it("a click with the rectangle tool creates nothing; a 3 × 1 drag makes a rectangle of height 1", async () => {
    const { kit, env } = await canvasWith("rect");
    drag(env, [50, 50]);
    expect(state(kit).layers).toHaveLength(0);
    drag(env, [50, 50], [53, 51]);
    expect(lastLayer(kit)).toMatchObject({ type: "rect", bounds: { x: 50, y: 50, width: 3, height: 1 }, fill: "transparent" });
    expect(state(kit).selectedLayerId).toBe(lastLayer(kit)?.id);
  });

  it("a shape in filled mode takes the active colour as its fill", async () => {
    const { kit, env } = await canvasWith("circle");
    state(kit).setActiveColor("#123456");
    state(kit).setActiveShapeFillMode("filled");
    drag(env, [10, 10], [60, 40]);
    expect(lastLayer(kit)).toMatchObject({ type: "circle", stroke: "#123456", fill: "#123456", strokeWidth: 3 });
  });

  it("a click with the arrow tool makes a zero-length arrow at the point", async () => {
    const { kit, env } = await canvasWith("arrow");
    drag(env, [70, 80]);
    expect(lastLayer(kit)).toMatchObject({ type: "arrow", points: [70, 80, 70, 80], bounds: { x: 70, y: 80, width: 1, height: 1 } });
  });

  it("an arrow keeps its head where the drag ended", async () => {
    const { kit, env } = await canvasWith("arrow");
    drag(env, [200, 200], [150, 180], [120, 170]);
    expect(lastLayer(kit)?.points).toEqual([200, 200, 120, 170]);
  });

  it("a 20 × 60 callout drag becomes a 160 × 54 box at the start point, opened for typing", async () => {
    const { kit, env } = await canvasWith("callout");
    drag(env, [300, 200], [320, 140]);
    const callout = lastLayer(kit);
    expect(callout).toMatchObject({
      type: "callout",
      text: "Comment",
      bounds: { x: 300, y: 200, width: 160, height: 54 },
      fill: "#ffffff",
      stroke: "#ef4444",
      tailX: 320,
      tailY: 278,
      fontSize: 24,
      fontWeight: "bold",
    });
    expect(state(kit).editingLayerId).toBe(callout?.id);
  });

  it("a callout dragged at least 30 × 20 keeps the dragged box", async () => {
    const { kit, env } = await canvasWith("callout");
    drag(env, [340, 230], [300, 200]);
    expect(lastLayer(kit)).toMatchObject({ bounds: { x: 300, y: 200, width: 40, height: 30 }, tailX: 320, tailY: 254 });
  });

  it("the pen keeps every sample; a pen click creates nothing", async () => {
    const { kit, env } = await canvasWith("pen");
    drag(env, [10, 10]);
    expect(state(kit).layers).toHaveLength(0);
    drag(env, [10, 10], [12, 10], [12, 10], [20, 30]);
    expect(lastLayer(kit)).toMatchObject({ type: "pen", points: [10, 10, 12, 10, 12, 10, 20, 30] });
  });

  it("the pen pressed on an existing rectangle draws a stroke and does not select the rectangle", async () => {
    const { kit, env } = await canvasWith("pen");
    const rect = addRect(kit);
    state(kit).selectLayer(null);
    drag(env, [140, 120], [150, 125]);
    expect(state(kit).layers.map((layer) => layer.type)).toEqual(["rect", "pen"]);
    expect(state(kit).selectedLayerId).not.toBe(rect.id);
  });

  it.each([
    ["blur", undefined],
    ["blackout", "#000000"],
    ["noise", undefined],
  ] as const)("a %s box is named manual-%s, and a click makes none", async (tool, fill) => {
    const { kit, env } = await canvasWith(tool);
    drag(env, [5, 5], [7, 7]);
    expect(state(kit).layers).toHaveLength(0);
    drag(env, [5, 5], [45, 25]);
    expect(lastLayer(kit)).toMatchObject({ type: tool, name: `manual-${tool}`, bounds: { x: 5, y: 5, width: 40, height: 20 } });
    expect(lastLayer(kit)?.fill).toBe(fill);
  });

  it("a highlight takes the default marker colour and opacity", async () => {
    const { kit, env } = await canvasWith("highlight");
    drag(env, [0, 0], [50, 3]);
    expect(lastLayer(kit)).toMatchObject({ type: "highlight", fill: "rgba(250, 204, 21, 0.4)", opacity: 0.8 });
  });

  it("the text tool creates a text layer at once and opens it for typing", async () => {
    const { kit, env } = await canvasWith("text");
    state(kit).setActiveFontSize(40);
    drag(env, [30, 40]);
    const text = lastLayer(kit);
    expect(text).toMatchObject({ type: "text", text: "Text", bounds: { x: 30, y: 40, width: 200, height: 60 }, fontSize: 40, textAlign: "left" });
    expect(state(kit).editingLayerId).toBe(text?.id);
  });

  it("the step tool places numbered steps centred on the point", async () => {
    const { kit, env } = await canvasWith("step");
    drag(env, [100, 100]);
    drag(env, [200, 100]);
    expect(state(kit).layers.map((layer) => [layer.text, layer.bounds.x, layer.bounds.y])).toEqual([["1", 86, 86], ["2", 186, 86]]);
  });

  it("a shape drawn on an image that has since been replaced ends without effect", async () => {
    const { kit, env } = await canvasWith("rect");
    let gesture = pressAt(env, { x: 10, y: 10 });
    if (gesture === null) throw new Error("no gesture");
    gesture = moveTo(env, gesture, { x: 90, y: 90 });
    await state(kit).loadImageDataUrl(fakeImage(300, 300));
    release(env, gesture);
    expect(state(kit).layers).toHaveLength(0);
  });
});

describe("select tool", () => {
  it("a ten-move drag of a layer is one undo step, and undo puts it back", async () => {
    const { kit, env } = await canvasWith("select");
    const rect = addRect(kit);
    const before = state(kit).history.past.length;
    drag(env, ...Array.from({ length: 11 }, (_, step) => [140 + step * 5, 120 + step] as [number, number]));
    expect(state(kit).layers[0]?.bounds).toMatchObject({ x: 150, y: 110 });
    expect(state(kit).history.past.length).toBe(before + 1);
    state(kit).undo();
    expect(state(kit).layers[0]?.bounds).toMatchObject({ x: 100, y: 100 });
    expect(state(kit).layers[0]?.id).toBe(rect.id);
  });

  it("a click on a layer selects it and adds no undo step; moves of half a pixel do nothing", async () => {
    const { kit, env } = await canvasWith("select");
    const rect = addRect(kit);
    state(kit).selectLayer(null);
    const history = state(kit).history;
    drag(env, [140, 120], [140.5, 120.5], [140, 120]);
    expect(state(kit).selectedLayerId).toBe(rect.id);
    expect(state(kit).history).toBe(history);
    expect(state(kit).layers[0]).toBe(rect);
  });

  it("a press on empty image clears the selection and the text editing", async () => {
    const { kit, env } = await canvasWith("select");
    const rect = addRect(kit);
    state(kit).setEditingLayerId(rect.id);
    drag(env, [600, 400]);
    expect(state(kit).selectedLayerId).toBeNull();
    expect(state(kit).editingLayerId).toBeNull();
  });

  it("a hidden layer cannot be pressed; the press falls to what is below", async () => {
    const { kit, env } = await canvasWith("select");
    const below = addRect(kit);
    const above = addRect(kit);
    state(kit).toggleLayerVisibility(above.id);
    drag(env, [140, 120]);
    expect(state(kit).selectedLayerId).toBe(below.id);
  });

  it("dragging the resize handle keeps the top-left corner and is one undo step", async () => {
    const { kit, env } = await canvasWith("select");
    const rect = addRect(kit);
    const before = state(kit).history.past.length;
    drag(env, [180, 140], [200, 150], [230, 170]);
    expect(state(kit).layers[0]?.bounds).toEqual({ x: 100, y: 100, width: 130, height: 70 });
    expect(state(kit).history.past.length).toBe(before + 1);
    drag(env, [230, 170], [100, 100]);
    expect(state(kit).layers[0]?.bounds).toEqual({ x: 100, y: 100, width: 10, height: 10 });
    expect(state(kit).layers[0]?.id).toBe(rect.id);
  });

  it("the handle of the selected layer works with a drawing tool too", async () => {
    const { kit, env } = await canvasWith("pen");
    addRect(kit);
    drag(env, [180, 140], [190, 160]);
    expect(state(kit).layers.map((layer) => layer.type)).toEqual(["rect"]);
    expect(state(kit).layers[0]?.bounds).toMatchObject({ width: 90, height: 60 });
  });

  it("presses are ignored while a crop is open", async () => {
    const { kit, env } = await canvasWith("select");
    addRect(kit);
    state(kit).beginCrop();
    state(kit).selectLayer(null);
    expect(pressAt(env, { x: 140, y: 120 })).toBeNull();
    expect(state(kit).selectedLayerId).toBeNull();
  });

  it("a double click on a text layer opens it for typing; on a rectangle it does nothing", async () => {
    const { kit, env } = await canvasWith("select");
    addRect(kit);
    const text = kit.layers.createTextLayer({ x: 400, y: 300, width: 200, height: 36 }, "Hello", "#000", 24, "sans-serif", "bold", "normal", "left");
    if (!text.ok) throw new Error(text.error.key);
    state(kit).addLayer(text.data);
    doubleClickAt(env, { x: 140, y: 120 });
    expect(state(kit).editingLayerId).toBeNull();
    doubleClickAt(env, { x: 410, y: 318 });
    expect(state(kit).editingLayerId).toBe(text.data.id);
  });
});
