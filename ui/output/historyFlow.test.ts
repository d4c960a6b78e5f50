import { DEFAULT_FRAME_STYLE } from "../editor/model/frameStyle";
import { createMemoryStorage } from "../editor/model/keyValueStorage";
import { createTestKit, fakeImage } from "../editor/store/editorStoreTestKit";
import type { EditorStoreDeps } from "../editor/store/ports";
import { fail, ok, type Result } from "../services/result";
import { historySnapshotKey } from "./historyRecords";
import type { HistoryFiles } from "./historyFiles";
import { createHistoryStore } from "./historyStore";
import { createCaptureCopyFollower, createHistoryFollower } from "./loadFollowers";

/** History files kept in a map, as the core keeps them in the history folder. */
function filesFake() {
  const files = new Map<string, string>();
  let next = 1;
  const state = { refuseSave: null as string | null, openFails: null as string | null, opened: 0 };
  const fake: Pick<HistoryFiles, "saveOriginalScreenshot" | "loadOriginalScreenshot" | "openHistoryFolder"> = {
    async saveOriginalScreenshot(dataUrl) {
      if (state.refuseSave !== null) return fail(state.refuseSave);
      const path = `/home/u/Pictures/Quillframe/screenshot-${next++}.png`;
      files.set(path, dataUrl);
      return ok({ filePath: path });
    },
    async loadOriginalScreenshot(path, fallback): Promise<Result<string>> {
      if (path === null) return fallback === null ? fail("errors.history_screenshot_not_available") : ok(fallback);
      const dataUrl = files.get(path);
      return dataUrl === undefined ? fail("No such file or directory") : ok(dataUrl);
    },
    async openHistoryFolder() {
      state.opened += 1;
      return state.openFails === null ? ok(true as const) : fail(state.openFails);
    },
  };
  return { fake, files, state };
}

function setUp(extra: Partial<EditorStoreDeps> = {}) {
  const storage = createMemoryStorage();
  let clock = 1000;
  const history = createHistoryStore({ storage, makeThumbnail: async (url) => `thumb:${url}`, now: () => (clock += 10) });
  const files = filesFake();
  const kit = createTestKit({
    storage,
    history,
    historyRecords: history,
    historyFiles: files.fake,
    hooks: { afterImageLoad: [createHistoryFollower(files.fake, history)] },
    ...extra,
  });
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { kit, storage, history, files, settle };
}

describe("a loaded image joins the history", () => {
  it("saves the file, adds an entry and links it, and later edits follow the entry", async () => {
    const { kit, files, storage, settle } = setUp();
    await kit.store.getState().loadImageDataUrl(fakeImage(40, 30), { source: "capture" });
    await settle();
    const state = kit.store.getState();
    expect(state.historyEntries).toHaveLength(1);
    const entry = state.historyEntries[0];
    expect(entry).toMatchObject({ imagePath: "/home/u/Pictures/Quillframe/screenshot-1.png", imageDataUrl: null, width: 40, height: 30 });
    expect(entry?.thumbnailDataUrl).toBe(`thumb:${fakeImage(40, 30)}`);
    expect(state.currentHistoryEntryId).toBe(entry?.id);
    expect(files.files.get("/home/u/Pictures/Quillframe/screenshot-1.png")).toBe(fakeImage(40, 30));

    kit.store.getState().setBorderRadius(3);
    const stored = JSON.parse(storage.getItem(historySnapshotKey(entry?.id ?? "")) ?? "null") as { frameStyle: { borderRadiusPx: number } } | null;
    expect(stored?.frameStyle.borderRadiusPx).toBe(3);
  });

  it("shows a failed save and adds no entry", async () => {
    const { kit, files, settle } = setUp();
    files.state.refuseSave = "No space left on device";
    await kit.store.getState().loadImageDataUrl(fakeImage(4, 4));
    await settle();
    expect(kit.store.getState()).toMatchObject({ historyEntries: [], currentHistoryEntryId: null, statusMessage: { key: "No space left on device" } });
  });
});

describe("the history panel's actions", () => {
  async function withEntries(count: number) {
    const setup = setUp();
    for (let index = 0; index < count; index += 1) {
      await setup.kit.store.getState().loadImageDataUrl(fakeImage(10 + index, 10));
      await setup.settle();
    }
    return setup;
  }

  it("opens an entry with its layers and frame, as a fresh undo history, keeping the left panel", async () => {
    const { kit, settle } = await withEntries(2);
    const [newest, older] = kit.store.getState().historyEntries;
    if (newest === undefined || older === undefined) throw new Error("entries missing");
    kit.store.setState({ leftPanel: "history" });
    await kit.store.getState().loadHistoryEntry(older.id);
    await settle();
    const state = kit.store.getState();
    expect(state).toMatchObject({
      imageDataUrl: fakeImage(10, 10),
      imageNaturalWidth: 10,
      leftPanel: "history",
      currentHistoryEntryId: older.id,
      activeTool: "select",
      activePresetId: null,
      statusMessage: { key: "status.history_item_loaded" },
    });
    expect(state.history.past).toEqual([]);
    expect(state.historyEntries).toHaveLength(2); // opening creates no entry
    await kit.store.getState().loadHistoryEntry("missing");
    expect(kit.store.getState().statusMessage).toEqual({ key: "errors.history_entry_not_found" });
  });

  it("shows the read error for an entry whose file is gone, and can still remove it", async () => {
    const { kit, files } = await withEntries(1);
    const entry = kit.store.getState().historyEntries[0];
    files.files.clear();
    await kit.store.getState().loadHistoryEntry(entry?.id ?? "");
    expect(kit.store.getState().statusMessage).toEqual({ key: "No such file or directory" });
    kit.store.getState().removeHistoryEntry(entry?.id ?? "");
    expect(kit.store.getState()).toMatchObject({ historyEntries: [], statusMessage: { key: "status.history_item_removed" } });
  });

  it("shows the real reason, not \"History item loaded\", when the entry's image cannot be decoded", async () => {
    const { kit, files } = await withEntries(1);
    const entry = kit.store.getState().historyEntries[0];
    files.files.set(entry?.imagePath ?? "", "data:image/png;base64,iVBORw0KGgo");
    kit.store.getState().setStatusMessage(null);
    await kit.store.getState().loadHistoryEntry(entry?.id ?? "");
    expect(kit.store.getState().statusMessage).toEqual({ key: "errors.history_screenshot_is_damaged_or_incomplete" });
  });

  it("tells once at start that an unreadable stored list was kept aside and rebuilt", async () => {
    const { kit, storage } = await withEntries(2);
    storage.setItem("quillframe.history", (storage.getItem("quillframe.history") ?? "").slice(0, -5));
    const history = createHistoryStore({ storage, makeThumbnail: async (url) => url });
    const reopened = createTestKit({ storage, history, historyRecords: history });
    expect(reopened.store.getState().statusMessage).toEqual({
      key: "status.historyRecovered", params: { count: 2, backup: "quillframe.history.backup" },
    });
    expect(reopened.store.getState().historyEntries.map((entry) => entry.id)).toEqual(kit.store.getState().historyEntries.map((entry) => entry.id));
    reopened.store.getState().refreshHistory();
    expect(reopened.store.getState().statusMessage).toEqual({
      key: "status.historyRecovered", params: { count: 2, backup: "quillframe.history.backup" },
    });
    reopened.store.getState().setStatusMessage(null);
    reopened.store.getState().refreshHistory();
    expect(reopened.store.getState().statusMessage).toBeNull();
  });

  it("removes one, several and all entries, unlinking the open one but never deleting files", async () => {
    const { kit, files } = await withEntries(4);
    const ids = kit.store.getState().historyEntries.map((entry) => entry.id);
    const open = kit.store.getState().currentHistoryEntryId;
    expect(open).toBe(ids[0]);

    kit.store.getState().removeHistoryEntry("missing");
    expect(kit.store.getState().statusMessage).toEqual({ key: "errors.history_entry_not_found" });
    kit.store.getState().removeHistoryEntries([ids[1] ?? "", ids[2] ?? "", "missing"]);
    expect(kit.store.getState()).toMatchObject({ statusMessage: { key: "status.removed_count_history_items", params: { count: 3 } } });
    expect(kit.store.getState().historyEntries.map((entry) => entry.id)).toEqual([ids[0], ids[3]]);
    expect(kit.store.getState().currentHistoryEntryId).toBe(open);

    kit.store.getState().removeHistoryEntries(["missing"]);
    expect(kit.store.getState().statusMessage).toEqual({ key: "errors.history_entry_not_found" });
    kit.store.getState().setStatusMessage(null);
    kit.store.getState().removeHistoryEntries([]);
    expect(kit.store.getState().statusMessage).toBeNull();

    kit.store.getState().removeHistoryEntries([open ?? ""]);
    expect(kit.store.getState()).toMatchObject({ currentHistoryEntryId: null, statusMessage: { key: "status.history_item_removed" } });

    kit.store.getState().clearHistory();
    expect(kit.store.getState()).toMatchObject({ historyEntries: [], currentHistoryEntryId: null, statusMessage: { key: "status.history_cleared" } });
    expect(files.files.size).toBe(4);
  });

  it("opens the folder quietly and shows a failure", async () => {
    const { kit, files } = setUp();
    kit.store.getState().setStatusMessage({ key: "old" });
    await kit.store.getState().openHistoryFolder();
    expect(kit.store.getState().statusMessage).toBeNull();
    files.state.openFails = "Folder does not exist: /x";
    await kit.store.getState().openHistoryFolder();
    expect(kit.store.getState().statusMessage).toEqual({ key: "Folder does not exist: /x" });
  });

  it("refreshes the list from storage", async () => {
    const { kit, history } = await withEntries(2);
    history.clearAll();
    expect(kit.store.getState().historyEntries).toHaveLength(2);
    kit.store.getState().refreshHistory();
    expect(kit.store.getState().historyEntries).toEqual([]);
  });
});

describe("the copy of a fresh capture", () => {
  async function captureSetUp(copyCaptureToClipboard: boolean) {
    const copies: string[] = [];
    const requests: unknown[] = [];
    let copyAnswer: Result<{ willClear: boolean }> = ok({ willClear: false });
    const follower = createCaptureCopyFollower({
      exportPng: async (request) => {
        requests.push(request);
        return ok("data:image/png;base64,FRAMED");
      },
      output: {
        copyImage: async (dataUrl, ephemeral) => {
          copies.push(`${dataUrl} ${ephemeral}`);
          return copyAnswer;
        },
      },
    });
    const kit = createTestKit({ hooks: { afterImageLoad: [follower] } });
    await kit.store.getState().updateSettings({ copyCaptureToClipboard });
    return { kit, copies, requests, failCopy: (key: string) => (copyAnswer = fail(key)) };
  }

  it("copies captures (framed, without layers) but not imports, and stays silent on success", async () => {
    const { kit, copies, requests } = await captureSetUp(true);
    await kit.store.getState().loadImageDataUrl(fakeImage(8, 6), { source: "capture", status: { key: "status.region_captured" } });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(requests).toEqual([
      { imageDataUrl: fakeImage(8, 6), imageNaturalWidth: 8, imageNaturalHeight: 6, frameStyle: DEFAULT_FRAME_STYLE, layers: [] },
    ]);
    expect(copies).toEqual(["data:image/png;base64,FRAMED false"]);
    expect(kit.store.getState().statusMessage).toEqual({ key: "status.region_captured" });
    await kit.store.getState().loadImageDataUrl(fakeImage(8, 6), { source: "upload" });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(copies).toHaveLength(1);
  });

  it("does nothing with the setting off, and shows a failed copy", async () => {
    const off = await captureSetUp(false);
    await off.kit.store.getState().loadImageDataUrl(fakeImage(8, 6), { source: "capture" });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(off.copies).toEqual([]);

    const on = await captureSetUp(true);
    on.failCopy("Cannot open display");
    await on.kit.store.getState().loadImageDataUrl(fakeImage(8, 6), { source: "capture" });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(on.kit.store.getState().statusMessage).toEqual({ key: "Cannot open display" });
  });
});
