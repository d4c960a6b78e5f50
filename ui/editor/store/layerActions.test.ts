import { describe, expect, it } from "vitest";
import { addRects, createTestKit, kitWithRects, type TestKit } from "./editorStoreTestKit";

const pastLength = (kit: TestKit) => kit.store.getState().history.past.length;
const layerById = (kit: TestKit, id: string) => kit.store.getState().layers.find((layer) => layer.id === id);

describe("gestures", () => {
  it("a drag of ten pointer moves is one undo step, and undo puts the layer back", async () => {
    const kit = await kitWithRects(2);
    const [id] = kit.store.getState().layers.map((layer) => layer.id);
    if (id === undefined) throw new Error("no layer");
    const before = pastLength(kit);
    for (let move = 0; move < 10; move += 1) kit.store.getState().moveLayer(id, 5, 2, { skipHistory: true });
    expect(pastLength(kit)).toBe(before);
    kit.store.getState().commitCurrentState();
    expect(pastLength(kit)).toBe(before + 1);
    expect(layerById(kit, id)?.bounds).toMatchObject({ x: 50, y: 20 });
    kit.store.getState().undo();
    expect(layerById(kit, id)?.bounds).toMatchObject({ x: 0, y: 0 });
  });

  it("a click without movement adds no undo step", async () => {
    const kit = await kitWithRects(1);
    const before = kit.store.getState().history;
    kit.store.getState().selectLayer("layer_1");
    kit.store.getState().commitCurrentState();
    expect(kit.store.getState().history).toBe(before);
  });

  it("a drag that ends where it started adds no undo step", async () => {
    const kit = await kitWithRects(1);
    const before = kit.store.getState().history;
    kit.store.getState().moveLayer("layer_1", 30, 0, { skipHistory: true });
    kit.store.getState().moveLayer("layer_1", -30, 0, { skipHistory: true });
    kit.store.getState().commitCurrentState();
    expect(kit.store.getState().history).toBe(before);
  });

  it("typing in the text editor is one undo step", async () => {
    const kit = await kitWithRects(1);
    const before = pastLength(kit);
    for (const text of ["H", "He", "Hey"]) kit.store.getState().updateLayerText("layer_1", text, { skipHistory: true });
    kit.store.getState().commitCurrentState();
    expect(pastLength(kit)).toBe(before + 1);
    expect(layerById(kit, "layer_1")?.text).toBe("Hey");
  });

  it("edits of a layer deleted mid-gesture do nothing", async () => {
    const kit = await kitWithRects(1);
    const before = kit.store.getState();
    for (const edit of [
      () => before.moveLayer("gone", 1, 1),
      () => before.resizeLayer("gone", 50, 50),
      () => before.updateLayer("gone", { stroke: "#000" }),
      () => before.toggleLayerVisibility("gone"),
    ]) edit();
    expect(kit.store.getState()).toBe(before);
  });
});

describe("identity", () => {
  it("an unrelated action keeps the layer list and frame style objects", async () => {
    const kit = await kitWithRects(3);
    const { layers, frameStyle } = kit.store.getState();
    kit.store.getState().setActiveTool("pen");
    kit.store.getState().setActiveShapeFillMode("filled");
    expect(kit.store.getState().layers).toBe(layers);
    expect(kit.store.getState().frameStyle).toBe(frameStyle);
  });

  it("an edit replaces only the changed layer, and undo entries share the rest", async () => {
    const kit = await kitWithRects(3);
    const before = kit.store.getState().layers;
    kit.store.getState().moveLayer("layer_2", 1, 1);
    const after = kit.store.getState().layers;
    expect(after).not.toBe(before);
    expect(after[0]).toBe(before[0]);
    expect(after[2]).toBe(before[2]);
    expect(kit.store.getState().history.past.at(-1)?.layers).toBe(before);
    expect(kit.store.getState().history.present.layers).toBe(after);
  });
});

describe("tool settings on a selection", () => {
  it("a new colour paints a selected step's disc and outline, but only a filled rectangle's outline", async () => {
    const kit = createTestKit();
    await kit.store.getState().loadImageDataUrl("data:image/png;base64,100x100");
    kit.store.getState().placeStepAt(40, 40);
    const stepId = kit.store.getState().selectedLayerId ?? "";
    kit.store.getState().setActiveColor("#22c55e");
    expect(layerById(kit, stepId)).toMatchObject({ stroke: "#22c55e", fill: "#22c55e" });

    kit.store.getState().setActiveShapeFillMode("filled");
    const rect = kit.layers.createRectLayer({ x: 0, y: 0, width: 5, height: 5 }, "#ef4444", 3, "#ef4444");
    if (!rect.ok) throw new Error(rect.error.key);
    kit.store.getState().addLayer(rect.data);
    const before = pastLength(kit);
    kit.store.getState().setActiveColor("#3b82f6");
    expect(layerById(kit, rect.data.id)).toMatchObject({ stroke: "#3b82f6", fill: "#ef4444" });
    expect(pastLength(kit)).toBe(before + 1);
  });

  it("without a selection only the setting changes and no undo step is made", async () => {
    const kit = await kitWithRects(1);
    kit.store.getState().selectLayer(null);
    const history = kit.store.getState().history;
    kit.store.getState().setActiveStrokeWidth(9);
    expect(kit.store.getState().activeStrokeWidth).toBe(9);
    expect(layerById(kit, "layer_1")?.strokeWidth).toBe(3);
    expect(kit.store.getState().history).toBe(history);
  });

  it.each([
    ["setActiveFontSize", 40, "fontSize"],
    ["setActiveFontFamily", "Mono", "fontFamily"],
    ["setActiveFontWeight", "normal", "fontWeight"],
    ["setActiveFontStyle", "italic", "fontStyle"],
    ["setActiveTextAlign", "right", "textAlign"],
  ] as const)("%s applies to the selected layer whatever its kind", async (action, value, field) => {
    const kit = await kitWithRects(1);
    (kit.store.getState()[action] as (v: typeof value) => void)(value);
    expect(layerById(kit, "layer_1")?.[field]).toBe(value);
  });
});

describe("steps", () => {
  it("three steps undone and a new one placed: it is number 4", async () => {
    const kit = createTestKit();
    for (let i = 0; i < 3; i += 1) kit.store.getState().placeStepAt(10 * i, 10);
    for (let i = 0; i < 3; i += 1) kit.store.getState().undo();
    expect(kit.store.getState().layers).toEqual([]);
    kit.store.getState().placeStepAt(0, 0);
    expect(kit.store.getState().layers.map((layer) => layer.text)).toEqual(["4"]);
    expect(kit.store.getState().stepCounter).toBe(5);
  });

  it("the reset button starts again at 1 and says so", () => {
    const kit = createTestKit();
    kit.store.getState().placeStepAt(0, 0);
    kit.store.getState().resetStepCounter();
    expect(kit.store.getState()).toMatchObject({ stepCounter: 1, statusMessage: { key: "status.step_counter_reset_to_1" } });
  });
});

describe("list actions", () => {
  it("adding a layer selects it; a duplicate id becomes the status and changes nothing else", async () => {
    const kit = await kitWithRects(2);
    expect(kit.store.getState().selectedLayerId).toBe("layer_2");
    const { layers, history } = kit.store.getState();
    const [first] = layers;
    if (first === undefined) throw new Error("no layer");
    kit.store.getState().addLayer(first);
    expect(kit.store.getState()).toMatchObject({ layers, history, statusMessage: { key: "Layer already exists: layer_1" } });
  });

  it("reorderLayer out of range reports the failure", async () => {
    const kit = await kitWithRects(2);
    kit.store.getState().reorderLayer("layer_1", 2);
    expect(kit.store.getState().statusMessage).toEqual({ key: "errors.target_index_out_of_range" });
    kit.store.getState().reorderLayer("layer_1", 1);
    expect(kit.store.getState().layers.map((layer) => layer.id)).toEqual(["layer_2", "layer_1"]);
  });

  it("hiding all layers clears the selection in one undo step; without layers nothing happens", async () => {
    const empty = createTestKit();
    const history = empty.store.getState().history;
    empty.store.getState().setAllLayerVisibility(false);
    expect(empty.store.getState().history).toBe(history);

    const kit = await kitWithRects(2);
    const before = pastLength(kit);
    kit.store.getState().setAllLayerVisibility(false);
    expect(kit.store.getState().layers.every((layer) => !layer.visible)).toBe(true);
    expect(kit.store.getState().selectedLayerId).toBeNull();
    expect(pastLength(kit)).toBe(before + 1);
  });

  it("deleting the selected layer also closes its text editor", async () => {
    const kit = await kitWithRects(2);
    kit.store.getState().setEditingLayerId("layer_2");
    kit.store.getState().deleteSelected();
    expect(kit.store.getState()).toMatchObject({ selectedLayerId: null, editingLayerId: null });
    expect(kit.store.getState().layers.map((layer) => layer.id)).toEqual(["layer_1"]);
    kit.store.getState().undo();
    expect(kit.store.getState()).toMatchObject({ selectedLayerId: "layer_2", editingLayerId: null });
  });

  it("restored ids 1 to 5 leave room for the next layer in a fresh run", () => {
    const kit = createTestKit();
    const stored = addRects(createTestKit(), 5).map((id) => ({
      id, type: "rect" as const, name: "Rectangle", visible: true, locked: false, bounds: { x: 0, y: 0, width: 1, height: 1 },
    }));
    kit.store.getState().restoreDocument({
      imageDataUrl: "data:image/png;base64,10x10", width: 10, height: 10,
      snapshot: { layers: stored, frameStyle: kit.store.getState().frameStyle }, historyEntryId: null,
    });
    kit.store.getState().placeStepAt(5, 5);
    expect(kit.store.getState().statusMessage).toBeNull();
    expect(kit.store.getState().layers.map((layer) => layer.id)).toEqual([...stored.map((layer) => layer.id), "layer_6"]);
  });
});
