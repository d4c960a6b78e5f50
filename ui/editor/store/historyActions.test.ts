import { describe, expect, it } from "vitest";
import { ACTIVE_STYLE_STORAGE_KEY } from "../model/presetService";
import { addRects, createTestKit, fakeImage, kitWithRects } from "./editorStoreTestKit";

describe("undo and redo", () => {
  it("undo restores the status message that was current when the snapshot was committed", async () => {
    const kit = createTestKit();
    kit.store.getState().applyPreset("builtin_raw");
    expect(kit.store.getState().statusMessage).toEqual({ key: "status.preset_applied_name", params: { name: "Raw" } });
    kit.store.getState().setFramePadding(10);
    expect(kit.store.getState().statusMessage).toBeNull();
    kit.store.getState().undo();
    expect(kit.store.getState().statusMessage).toEqual({ key: "status.preset_applied_name", params: { name: "Raw" } });
  });

  it("undo restores all twenty snapshot fields but leaves the step counter and zoom alone", async () => {
    const kit = await kitWithRects(1);
    const committed = kit.store.getState().history.present;
    kit.store.getState().placeStepAt(5, 5);
    kit.store.setState({ viewZoom: 2 });
    kit.store.getState().undo();
    const state = kit.store.getState();
    for (const [field, value] of Object.entries(committed)) expect(state[field as keyof typeof committed]).toBe(value);
    expect(state).toMatchObject({ stepCounter: 2, viewZoom: 2 });
  });

  it("undo to another image drops the findings of the image that left; undo within one image keeps them", async () => {
    const kit = await kitWithRects(1);
    await kit.store.getState().loadImageDataUrl(fakeImage(20, 20));
    addRects(kit, 1);
    const findings = { qrHits: [{ id: "qr-0", data: "https://example.org", bounds: { x: 0, y: 0, width: 5, height: 5 } }], ocrPanelOpen: true, viewZoom: 2 };
    kit.store.setState(findings);
    kit.store.getState().undo();
    expect(kit.store.getState()).toMatchObject({ ...findings, imageDataUrl: fakeImage(20, 20) });
    const counter = kit.store.getState().loadCounter;
    kit.store.getState().undo();
    expect(kit.store.getState()).toMatchObject({
      imageDataUrl: fakeImage(1000, 500), qrHits: [], ocrPanelOpen: false, viewZoom: 1, loadCounter: counter + 1,
    });
  });

  it("the restored frame style and preset are written to the stored session", () => {
    const kit = createTestKit();
    kit.store.getState().applyPreset("builtin_social_post");
    kit.store.getState().setShadow(5);
    kit.store.getState().undo();
    const stored = JSON.parse(kit.storage.getItem(ACTIVE_STYLE_STORAGE_KEY) ?? "{}");
    expect(stored).toMatchObject({ activePresetId: "builtin_social_post", frameStyle: { shadowPercent: 40 } });
  });

  it("with nothing to undo or redo the store does nothing and says nothing", () => {
    const kit = createTestKit();
    const before = kit.store.getState();
    before.undo();
    before.redo();
    expect(kit.store.getState()).toBe(before);
  });

  it("a commit after undo empties redo", async () => {
    const kit = await kitWithRects(2);
    kit.store.getState().undo();
    kit.store.getState().moveLayer("layer_1", 3, 3);
    const before = kit.store.getState();
    before.redo();
    expect(kit.store.getState()).toBe(before);
  });
});
