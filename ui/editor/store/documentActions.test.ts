import { describe, expect, it, vi } from "vitest";
import { ACTIVE_STYLE_STORAGE_KEY } from "../model/presetService";
import {
  addRects,
  createTestKit,
  decodeFakeImage,
  fakeEntry,
  fakeImage,
  kitWithRects,
  type TestKit,
} from "./editorStoreTestKit";
import type { ImageLoadFollower } from "./ports";

describe("loadImageDataUrl", () => {
  it("puts the image in place as one undo step, keeping tool settings and frame", async () => {
    const kit = await kitWithRects(2);
    kit.store.getState().setActiveColor("#000000");
    kit.store.getState().setFramePadding(40);
    const { frameStyle, history } = kit.store.getState();
    await kit.store.getState().loadImageDataUrl(fakeImage(300, 200), { status: { key: "status.region_captured" } });
    expect(kit.store.getState()).toMatchObject({
      imageDataUrl: fakeImage(300, 200), imageNaturalWidth: 300, imageNaturalHeight: 200, layers: [],
      selectedLayerId: null, activeTool: "select", activeColor: "#000000", frameStyle,
      statusMessage: { key: "status.region_captured" }, viewZoom: 1, cropSession: null, loadCounter: 2,
    });
    expect(kit.store.getState().history.past).toHaveLength(history.past.length + 1);
  });

  it("undo right after a capture returns the previous image with its layers", async () => {
    const kit = await kitWithRects(2);
    const { layers } = kit.store.getState();
    await kit.store.getState().loadImageDataUrl(fakeImage(300, 200), { source: "capture" });
    kit.store.getState().undo();
    expect(kit.store.getState()).toMatchObject({ imageDataUrl: fakeImage(1000, 500), imageNaturalWidth: 1000, layers });
    kit.store.getState().redo();
    expect(kit.store.getState()).toMatchObject({ imageDataUrl: fakeImage(300, 200), layers: [] });
  });

  it("an image that cannot be decoded only sets the status", async () => {
    const kit = await kitWithRects(1);
    const before = kit.store.getState();
    await before.loadImageDataUrl("data:image/png;base64,garbage");
    const after = kit.store.getState();
    expect(after.statusMessage).toEqual({ key: "status.failed_to_load_image" });
    expect({ ...after, statusMessage: null }).toEqual({ ...before, statusMessage: null });
  });

  it("an image requested earlier but decoded later does not replace a newer one", async () => {
    let releaseSlow: () => void = () => undefined;
    const decodeImage = vi.fn(async (dataUrl: string) => {
      if (dataUrl.endsWith("slow")) await new Promise<void>((resolve) => (releaseSlow = resolve));
      return decodeFakeImage(dataUrl);
    });
    const kit = createTestKit({ decodeImage });
    const slow = kit.store.getState().loadImageDataUrl(fakeImage(10, 10, "slow"));
    await kit.store.getState().loadImageDataUrl(fakeImage(20, 20));
    releaseSlow();
    await slow;
    expect(kit.store.getState().imageDataUrl).toBe(fakeImage(20, 20));
    expect(kit.store.getState().history.past).toHaveLength(1);
  });

  it("starts every follower in order with the load's details", async () => {
    const calls: string[] = [];
    const follower = (name: string): ImageLoadFollower => (event) => {
      calls.push(`${name}:${event.source}:${event.width}x${event.height}:${event.loadCounter}`);
    };
    const failing: ImageLoadFollower = () => Promise.reject(new Error("offline"));
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const kit = createTestKit({ hooks: { afterImageLoad: [follower("history"), failing, follower("qr")] } });
    await kit.store.getState().loadImageDataUrl(fakeImage(4, 3), { source: "capture" });
    await Promise.resolve();
    expect(calls).toEqual(["history:capture:4x3:1", "qr:capture:4x3:1"]);
    expect(logged).toHaveBeenCalledOnce();
    logged.mockRestore();
  });
});

describe("history link", () => {
  async function loadWithEntry(kit: TestKit, dataUrl: string, entryId: string) {
    await kit.store.getState().loadImageDataUrl(dataUrl);
    const load = { dataUrl, loadCounter: kit.store.getState().loadCounter };
    kit.store.getState().attachHistoryEntry(load, entryId, [...kit.store.getState().historyEntries, fakeEntry(entryId)]);
  }

  it("undo across a load follows the image to its own entry, and redo comes back", async () => {
    const kit = createTestKit();
    await loadWithEntry(kit, fakeImage(10, 10), "hist_a");
    addRects(kit, 1);
    await loadWithEntry(kit, fakeImage(20, 20), "hist_b");
    expect(kit.store.getState().currentHistoryEntryId).toBe("hist_b");
    kit.store.getState().undo();
    expect(kit.store.getState()).toMatchObject({ imageDataUrl: fakeImage(10, 10), currentHistoryEntryId: "hist_a" });
    kit.store.getState().redo();
    expect(kit.store.getState().currentHistoryEntryId).toBe("hist_b");
  });

  it("undo to an image without an entry drops the link", async () => {
    const kit = createTestKit();
    await kit.store.getState().loadImageDataUrl(fakeImage(10, 10));
    await loadWithEntry(kit, fakeImage(20, 20), "hist_b");
    kit.store.getState().undo();
    expect(kit.store.getState().currentHistoryEntryId).toBeNull();
  });

  it("an entry that arrives after another image was loaded is listed but not opened", async () => {
    const kit = createTestKit();
    await kit.store.getState().loadImageDataUrl(fakeImage(10, 10));
    const late = { dataUrl: fakeImage(10, 10), loadCounter: kit.store.getState().loadCounter };
    await kit.store.getState().loadImageDataUrl(fakeImage(20, 20));
    const entries = [fakeEntry("hist_a")];
    kit.store.getState().attachHistoryEntry(late, "hist_a", entries);
    expect(kit.store.getState()).toMatchObject({ historyEntries: entries, currentHistoryEntryId: null });
    kit.store.getState().undo();
    expect(kit.store.getState().currentHistoryEntryId).toBe("hist_a");
  });
});

describe("resetDocument and restoreDocument", () => {
  it("reset starts an empty document with the stored style session and a fresh undo history", async () => {
    const kit = await kitWithRects(2);
    kit.store.getState().placeStepAt(1, 1);
    kit.store.getState().applyPreset("builtin_clean");
    kit.store.getState().setActiveColor("#000000");
    kit.store.getState().resetDocument();
    const state = kit.store.getState();
    expect(state).toMatchObject({
      imageDataUrl: null, layers: [], activeColor: "#ef4444", stepCounter: 1, activePresetId: "builtin_clean",
      currentHistoryEntryId: null, leftPanel: null, history: { past: [], future: [] },
    });
    expect(JSON.parse(kit.storage.getItem(ACTIVE_STYLE_STORAGE_KEY) ?? "{}").activePresetId).toBe("builtin_clean");
  });

  it("a load still decoding when the document is reset does not bring its image back", async () => {
    let release: () => void = () => undefined;
    const decoding = new Promise<void>((resolve) => (release = resolve));
    const kit = createTestKit({ decodeImage: async (dataUrl) => decoding.then(() => decodeFakeImage(dataUrl)) });
    const loading = kit.store.getState().loadImageDataUrl(fakeImage(1, 1));
    kit.store.getState().resetDocument();
    release();
    await loading;
    expect(kit.store.getState().imageDataUrl).toBeNull();
  });

  it("restore opens a stored document with no active preset and no undo past", async () => {
    const kit = await kitWithRects(1);
    const frameStyle = { ...kit.store.getState().frameStyle, paddingPx: 0 };
    kit.store.getState().restoreDocument({
      imageDataUrl: fakeImage(50, 50), width: 50, height: 50,
      snapshot: { layers: [], frameStyle }, historyEntryId: "hist_x", status: { key: "status.history_item_loaded" },
    });
    expect(kit.store.getState()).toMatchObject({
      imageDataUrl: fakeImage(50, 50), frameStyle, activePresetId: null, currentHistoryEntryId: "hist_x",
      statusMessage: { key: "status.history_item_loaded" }, history: { past: [] },
    });
  });
});
