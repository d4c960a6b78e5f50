import { DEFAULT_FRAME_STYLE } from "../editor/model/frameStyle";
import { createMemoryStorage, type KeyValueStorage } from "../editor/model/keyValueStorage";
import { HISTORY_FALLBACK_FRAME_STYLE, HISTORY_LIMIT, HISTORY_STORAGE_KEY, type HistoryEntry } from "./historyEntry";
import { isValidFrameStyle } from "../editor/model/frameStyleReader";
import { readHistoryEntries } from "./historyEntryReader";
import { createHistoryStore, type SavedScreenshots } from "./historyStore";
import type { SavedScreenshot } from "../services/commands";
import { fail, ok } from "../services/result";
import { historyEntryKey, historySnapshotKey } from "./historyRecords";

const RECT = {
  id: "layer_1",
  type: "rect",
  name: "Rectangle",
  visible: true,
  locked: false,
  bounds: { x: 1, y: 2, width: 30, height: 40 },
  stroke: "#ef4444",
};
const PEN = { ...RECT, id: "layer_2", type: "pen", points: [1, 2, 3, 4] };

function storedEntry(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    id: "hist_1_1",
    createdAt: 1,
    thumbnailDataUrl: "data:image/jpeg;base64,AAAA",
    imagePath: "/home/u/Pictures/Quillframe/screenshot-1.png",
    imageDataUrl: null,
    width: 640,
    height: 480,
    snapshot: { layers: [RECT], frameStyle: DEFAULT_FRAME_STYLE },
    ...overrides,
  };
}

function storageWith(value: unknown): KeyValueStorage {
  return createMemoryStorage({ [HISTORY_STORAGE_KEY]: JSON.stringify(value) });
}

function makeStore(storage: KeyValueStorage = createMemoryStorage(), clock = { now: 1000 }) {
  return createHistoryStore({
    storage,
    makeThumbnail: async (dataUrl) => `thumb(${dataUrl})`,
    now: () => clock.now,
  });
}

const SNAPSHOT = { layers: [RECT as never], frameStyle: DEFAULT_FRAME_STYLE };

describe("reading stored history entries", () => {
  it.each([
    ["a complete entry", storedEntry(), true],
    ["an entry kept as a data URL only", storedEntry({ imagePath: null, imageDataUrl: "data:image/png;base64,AA==" }), true],
    ["an entry with neither file nor data", storedEntry({ imagePath: null, imageDataUrl: null }), false],
    ["a numeric path and no data", storedEntry({ imagePath: 42 }), false],
    ["an id that is a number", storedEntry({ id: 7 }), false],
    ["a createdAt that is text", storedEntry({ createdAt: "1" }), false],
    ["a missing width", storedEntry({ width: undefined }), false],
    ["a height that is null", storedEntry({ height: null }), false],
    ["a missing thumbnail", storedEntry({ thumbnailDataUrl: undefined }), false],
    ["an array instead of an entry", [storedEntry()], false],
    ["a plain string", "hist_1", false],
  ])("accepts %s: %s", (_name, value, accepted) => {
    expect(readHistoryEntries([value])).toHaveLength(accepted ? 1 : 0);
  });

  it("keeps a usable snapshot as a deep copy and sets the unused image field to null", () => {
    const stored = storedEntry({ imageDataUrl: 5, snapshot: { layers: [RECT, PEN], frameStyle: DEFAULT_FRAME_STYLE } });
    const [entry] = readHistoryEntries([stored]);
    expect(entry?.imageDataUrl).toBeNull();
    expect(entry?.snapshot.layers).toEqual([RECT, PEN]);
    expect(entry?.snapshot.layers[0]?.bounds).not.toBe(RECT.bounds);
    expect(entry?.snapshot.frameStyle).toEqual(DEFAULT_FRAME_STYLE);
  });

  it.each([
    ["no snapshot", undefined],
    ["layers that are not a list", { layers: "x", frameStyle: DEFAULT_FRAME_STYLE }],
    ["a layer without bounds", { layers: [{ id: "a", type: "rect" }], frameStyle: DEFAULT_FRAME_STYLE }],
    ["a layer with text points", { layers: [{ ...PEN, points: ["1"] }], frameStyle: DEFAULT_FRAME_STYLE }],
    ["a frame style missing a field", { layers: [RECT], frameStyle: { ...DEFAULT_FRAME_STYLE, paddingPx: undefined } }],
    ["a frame style with a text number", { layers: [RECT], frameStyle: { ...DEFAULT_FRAME_STYLE, shadowPercent: "40" } }],
    ["no frame style", { layers: [RECT] }],
  ])("falls back to no layers and the history frame style for %s", (_name, snapshot) => {
    const [entry] = readHistoryEntries([storedEntry({ snapshot })]);
    expect(entry?.snapshot).toEqual({ layers: [], frameStyle: HISTORY_FALLBACK_FRAME_STYLE });
    expect(HISTORY_FALLBACK_FRAME_STYLE).toMatchObject({
      paddingPx: 48, insetPercent: 0, balanceSpacing: true, borderRadiusPx: 24, shadowPercent: 40,
      backgroundId: "desktop", customBackground: null, aspectRatio: "auto", showWatermark: false,
      watermarkText: "", watermarkImageDataUrl: null,
    });
    expect(isValidFrameStyle(HISTORY_FALLBACK_FRAME_STYLE)).toBe(true);
  });

  it("sorts newest first and drops the broken entries silently", () => {
    const entries = readHistoryEntries([
      storedEntry({ id: "old", createdAt: 1 }),
      { junk: true },
      storedEntry({ id: "new", createdAt: 3 }),
      null,
      storedEntry({ id: "mid", createdAt: 2 }),
    ]);
    expect(entries.map((entry) => entry.id)).toEqual(["new", "mid", "old"]);
  });

  it.each([
    ["nothing stored", createMemoryStorage()],
    ["broken JSON", createMemoryStorage({ [HISTORY_STORAGE_KEY]: "[{" })],
    ["an object instead of a list", storageWith({ entries: [] })],
    ["unreadable storage", { getItem: () => { throw new Error("denied"); }, setItem: () => undefined }],
  ])("gives an empty list for %s", (_name, storage) => {
    expect(makeStore(storage).list()).toEqual([]);
  });
});

describe("historyStore", () => {
  it("adds an entry with a thumbnail, an id from the time and a page counter, and persists it first", async () => {
    const storage = createMemoryStorage();
    const clock = { now: 1700 };
    const store = makeStore(storage, clock);
    const first = await store.add({ filePath: "/p/screenshot-1.png", dataUrl: "data:image/png;base64,AA==" }, 4, 3, SNAPSHOT, []);
    clock.now = 1800;
    if (!first.ok) throw new Error(first.error.key);
    const second = await store.add({ filePath: null, dataUrl: "data:image/png;base64,BB==" }, 5, 6, SNAPSHOT, first.data.entries);
    if (!second.ok) throw new Error(second.error.key);

    expect(first.data.entry).toEqual({
      id: "hist_1700_1",
      createdAt: 1700,
      thumbnailDataUrl: "thumb(data:image/png;base64,AA==)",
      imagePath: "/p/screenshot-1.png",
      imageDataUrl: null,
      width: 4,
      height: 3,
      snapshot: SNAPSHOT,
    });
    expect(first.data.entry.snapshot.layers[0]).not.toBe(RECT);
    expect(second.data.entry.id).toBe("hist_1800_2");
    expect(second.data.entry.imageDataUrl).toBe("data:image/png;base64,BB==");
    expect(second.data.entries.map((entry) => entry.id)).toEqual(["hist_1800_2", "hist_1700_1"]);
    expect(JSON.parse(storage.getItem(HISTORY_STORAGE_KEY) ?? "null")).toEqual({ version: 2, ids: ["hist_1800_2", "hist_1700_1"] });
    const record = JSON.parse(storage.getItem(historyEntryKey("hist_1800_2")) ?? "{}") as Record<string, unknown>;
    expect(Object.keys(record)).toEqual(["id", "createdAt", "thumbnailDataUrl", "imagePath", "imageDataUrl", "width", "height"]);
    expect(JSON.parse(storage.getItem(historySnapshotKey("hist_1800_2")) ?? "null")).toEqual(SNAPSHOT);
    expect(makeStore(storage).list()).toEqual(second.data.entries);
  });

  it("refuses to add without an image", async () => {
    const store = makeStore();
    expect(await store.add({ filePath: null, dataUrl: null }, 1, 1, SNAPSHOT, [])).toEqual({
      ok: false, error: { key: "errors.nothing_to_add_to_history" },
    });
    expect(await store.add({ filePath: "/p/x.png", dataUrl: null }, 1, 1, SNAPSHOT, [])).toEqual({
      ok: false, error: { key: "errors.image_data_is_required_to_build_history_thumbnai" },
    });
  });

  it("keeps the newest 50: the 51st image drops the oldest entry", async () => {
    const clock = { now: 0 };
    const store = makeStore(createMemoryStorage(), clock);
    let entries: readonly HistoryEntry[] = [];
    for (let index = 1; index <= HISTORY_LIMIT + 1; index += 1) {
      clock.now = index;
      const added = await store.add({ filePath: `/p/${index}.png`, dataUrl: "data:x" }, 1, 1, SNAPSHOT, entries);
      if (!added.ok) throw new Error(added.error.key);
      entries = added.data.entries;
    }
    expect(entries).toHaveLength(HISTORY_LIMIT);
    expect(entries[0]?.imagePath).toBe("/p/51.png");
    expect(entries.at(-1)?.imagePath).toBe("/p/2.png");
    expect(store.list()).toHaveLength(HISTORY_LIMIT);
  });

  it("trims an over-long stored list at start-up, and only writes when it must", () => {
    const many = Array.from({ length: 60 }, (_, index) => storedEntry({ id: `e${index}`, createdAt: index }));
    const storage = storageWith(many);
    const writes: string[] = [];
    const watched = { getItem: (key: string) => storage.getItem(key), setItem: (key: string, value: string) => {
      writes.push(key);
      storage.setItem(key, value);
    } };
    const trimmed = makeStore(watched).trimToMax();
    expect(trimmed.map((entry) => entry.id)).toEqual(many.slice(10).reverse().map((entry) => entry.id));
    // The old single array is moved into the current layout once, then cut to 50.
    expect(writes.filter((key) => key === HISTORY_STORAGE_KEY)).toHaveLength(2);
    const count = writes.length;
    expect(makeStore(watched).trimToMax()).toHaveLength(50);
    expect(writes).toHaveLength(count);
  });

  it("falls back to the sorted, uncut list when trimming cannot be written", () => {
    const many = Array.from({ length: 55 }, (_, index) => storedEntry({ id: `e${index}`, createdAt: index }));
    const stored = storageWith(many);
    const refusing = { getItem: (key: string) => stored.getItem(key), setItem: () => { throw new Error("quota"); } };
    const listed = makeStore(refusing).trimToMax();
    expect(listed).toHaveLength(55);
    expect(listed[0]?.id).toBe("e54");
  });

  it("updates, removes and clears, returning the storage's message when a write is refused", async () => {
    const storage = createMemoryStorage();
    const store = makeStore(storage);
    const added = await store.add({ filePath: "/p/a.png", dataUrl: "data:a" }, 1, 1, SNAPSHOT, []);
    if (!added.ok) throw new Error(added.error.key);
    const id = added.data.entry.id;
    const entries = added.data.entries;

    const updated = store.updateSnapshot(id, { layers: [], frameStyle: HISTORY_FALLBACK_FRAME_STYLE }, entries);
    expect(updated.ok && updated.data[0]?.snapshot.layers).toEqual([]);
    expect(store.updateSnapshot("missing", SNAPSHOT, entries)).toEqual({ ok: false, error: { key: "errors.history_entry_not_found" } });
    expect(store.getById("missing", entries).ok).toBe(false);
    const copy = store.getById(id, entries);
    expect(copy.ok && copy.data).toEqual(entries[0]);
    expect(copy.ok && copy.data.snapshot).not.toBe(entries[0]?.snapshot);
    expect(store.remove("missing", entries).ok).toBe(false);
    expect(store.remove(id, entries)).toEqual({ ok: true, data: [] });
    expect(store.removeMany([id, "other"], entries)).toEqual({ ok: true, data: [] });
    expect(store.clearAll()).toEqual({ ok: true, data: [] });
    expect(store.list()).toEqual([]);

    const full = { getItem: () => null, setItem: () => { throw new Error("QuotaExceededError: the quota has been exceeded"); } };
    expect(makeStore(full).clearAll()).toEqual({ ok: false, error: { key: "QuotaExceededError: the quota has been exceeded" } });
    const silent = { getItem: () => null, setItem: () => { throw new Error(""); } };
    expect(makeStore(silent).remove(id, entries)).toEqual({ ok: false, error: { key: "Failed to persist history" } });
  });
});

describe("history storage layout", () => {
  /** A storage that counts the characters written to it. */
  function meteredStorage() {
    const inner = createMemoryStorage();
    const meter = { written: 0 };
    const storage: KeyValueStorage = {
      getItem: (key) => inner.getItem(key),
      setItem: (key, value) => {
        meter.written += key.length + value.length;
        inner.setItem(key, value);
      },
      removeItem: (key) => inner.removeItem?.(key),
    };
    return { storage, meter };
  }

  async function fiftyEntries(store: ReturnType<typeof makeStore>, clock: { now: number }): Promise<readonly HistoryEntry[]> {
    let entries: readonly HistoryEntry[] = [];
    for (let index = 1; index <= HISTORY_LIMIT; index += 1) {
      clock.now = index;
      // A thumbnail of about 8 KB, like a real 160-pixel JPEG.
      const added = await store.add({ filePath: `/p/${index}.png`, dataUrl: `data:image/png;base64,${"A".repeat(8000)}` }, 1, 1, SNAPSHOT, entries);
      if (!added.ok) throw new Error(added.error.key);
      entries = added.data.entries;
    }
    return entries;
  }

  it("writes one entry's snapshot for an edit, not the whole list: 100 edits with 50 entries", async () => {
    const { storage, meter } = meteredStorage();
    const clock = { now: 0 };
    const store = makeStore(storage, clock);
    let entries = await fiftyEntries(store, clock);
    const listSize = JSON.stringify(entries).length;
    meter.written = 0;

    for (let step = 1; step <= 100; step += 1) {
      const moved = { ...RECT, bounds: { ...RECT.bounds, x: step } };
      const updated = store.updateSnapshot(entries[7]?.id ?? "", { layers: [moved as never], frameStyle: DEFAULT_FRAME_STYLE }, entries);
      if (!updated.ok) throw new Error(updated.error.key);
      entries = updated.data;
    }

    const snapshotSize = JSON.stringify(SNAPSHOT).length + historySnapshotKey(entries[7]?.id ?? "").length + 4;
    expect(meter.written).toBeLessThanOrEqual(100 * snapshotSize);
    expect(meter.written * 50).toBeLessThan(100 * listSize);
    expect(makeStore(storage).list()[7]?.snapshot.layers[0]?.bounds.x).toBe(100);
  });

  it("adds an entry by writing its own records and the index of ids, not the other entries", async () => {
    const { storage, meter } = meteredStorage();
    const clock = { now: 0 };
    const store = makeStore(storage, clock);
    const entries = await fiftyEntries(store, clock);
    meter.written = 0;
    clock.now = 100;
    const added = await store.add({ filePath: "/p/new.png", dataUrl: "data:image/png;base64,AA==" }, 1, 1, SNAPSHOT, entries);
    if (!added.ok) throw new Error(added.error.key);

    expect(meter.written).toBeLessThan(JSON.stringify(entries[0]).length);
    expect(added.data.entries).toHaveLength(HISTORY_LIMIT);
    // The oldest entry went, and its records with it.
    expect(storage.getItem(historyEntryKey(entries.at(-1)?.id ?? ""))).toBeNull();
    expect(storage.getItem(historySnapshotKey(entries.at(-1)?.id ?? ""))).toBeNull();
    expect(makeStore(storage).list()).toEqual(added.data.entries);
  });

  it("moves a list stored in the older single array into the layout without losing an entry, snapshot or field", () => {
    const old = [
      storedEntry({ id: "hist_2_1", createdAt: 2, snapshot: { layers: [PEN], frameStyle: DEFAULT_FRAME_STYLE } }),
      storedEntry({ id: "hist_1_1", createdAt: 1, imagePath: null, imageDataUrl: "data:image/png;base64,AA==" }),
    ];
    const storage = storageWith(old);
    const listed = makeStore(storage).list();

    expect(listed).toEqual(readHistoryEntries(old));
    expect(JSON.parse(storage.getItem(HISTORY_STORAGE_KEY) ?? "null")).toEqual({ version: 2, ids: ["hist_2_1", "hist_1_1"] });
    expect(makeStore(storage).list()).toEqual(listed);
    const updated = makeStore(storage).updateSnapshot("hist_1_1", { layers: [], frameStyle: DEFAULT_FRAME_STYLE }, listed);
    expect(updated.ok).toBe(true);
    expect(makeStore(storage).list()[1]?.snapshot.layers).toEqual([]);
  });

  it("keeps the older array when it cannot be moved, and edits of it still reach storage", () => {
    const old = [storedEntry()];
    const inner = storageWith(old);
    let refuse = true;
    const storage: KeyValueStorage = {
      getItem: (key) => inner.getItem(key),
      setItem: (key, value) => {
        if (refuse) throw new Error("quota");
        inner.setItem(key, value);
      },
    };
    const listed = makeStore(storage).list();
    expect(listed).toEqual(readHistoryEntries(old));
    expect(JSON.parse(inner.getItem(HISTORY_STORAGE_KEY) ?? "null")).toEqual(old);

    refuse = false;
    const updated = makeStore(storage).updateSnapshot("hist_1_1", { layers: [], frameStyle: DEFAULT_FRAME_STYLE }, listed);
    expect(updated.ok).toBe(true);
    expect(makeStore(storage).list()[0]?.snapshot.layers).toEqual([]);
  });

  it("skips index ids whose entry record is missing or names another entry", () => {
    const storage = createMemoryStorage({
      [HISTORY_STORAGE_KEY]: JSON.stringify({ version: 2, ids: ["hist_1_1", "gone", "other", 7] }),
      [historyEntryKey("hist_1_1")]: JSON.stringify(storedEntry({ snapshot: undefined })),
      [historySnapshotKey("hist_1_1")]: JSON.stringify(SNAPSHOT),
      [historyEntryKey("other")]: JSON.stringify(storedEntry({ id: "hist_1_1" })),
    });
    expect(makeStore(storage).list().map((entry) => [entry.id, entry.snapshot.layers.length])).toEqual([["hist_1_1", 1]]);
  });
});

describe("an unreadable history index", () => {
  async function storedThree(clock = { now: 0 }) {
    const storage = createMemoryStorage();
    const store = makeStore(storage, clock);
    let entries: readonly HistoryEntry[] = [];
    for (const at of [10, 20, 30]) {
      clock.now = at;
      const added = await store.add({ filePath: `/p/screenshot-${at}.png`, dataUrl: "data:image/png;base64,AAAA" }, 4, 3, SNAPSHOT, entries);
      if (!added.ok) throw new Error(added.error.key);
      entries = added.data.entries;
    }
    return { storage, clock };
  }

  it.each([
    ["cut short by five characters", (text: string) => text.slice(0, -5)],
    ["overwritten with other JSON", () => JSON.stringify({ something: "else" })],
  ])("when %s, is kept aside byte for byte, reported once, and the entries are rebuilt and kept by the next add", async (_case, damage) => {
    const { storage, clock } = await storedThree();
    const damaged = damage(storage.getItem(HISTORY_STORAGE_KEY) ?? "");
    storage.setItem(HISTORY_STORAGE_KEY, damaged);

    const store = makeStore(storage, clock);
    const rebuilt = store.list();
    expect(rebuilt.map((entry) => entry.imagePath)).toEqual(["/p/screenshot-30.png", "/p/screenshot-20.png", "/p/screenshot-10.png"]);
    expect(rebuilt[0]?.snapshot.layers).toHaveLength(1);
    expect(storage.getItem("quillframe.history.backup")).toBe(damaged);
    expect(store.takeNotice()).toEqual({ key: "status.historyRecovered", params: { count: 3, backup: "quillframe.history.backup" } });
    expect(store.takeNotice()).toBeNull();

    // Read again (a later page): the index is whole again, so nothing more is said.
    const later = makeStore(storage, clock);
    expect(later.list()).toHaveLength(3);
    expect(later.takeNotice()).toBeNull();

    clock.now = 40;
    const added = await later.add({ filePath: "/p/screenshot-40.png", dataUrl: "data:image/png;base64,AAAA" }, 4, 3, SNAPSHOT, later.list());
    expect(added.ok).toBe(true);
    expect(makeStore(storage).list().map((entry) => entry.createdAt)).toEqual([40, 30, 20, 10]);
    expect(storage.getItem("quillframe.history.backup")).toBe(damaged);
  });

  function folderOf(files: readonly SavedScreenshot[], unreadable: readonly string[] = []) {
    const loaded: string[] = [];
    let listings = 0;
    const savedScreenshots: SavedScreenshots = {
      list: async () => {
        listings += 1;
        return ok(files);
      },
      load: async (path) => {
        loaded.push(path);
        return unreadable.includes(path) ? fail("errors.history_screenshot_is_damaged_or_incomplete") : ok(`data:image/png;base64,${path}`);
      },
    };
    return { savedScreenshots, loaded, listings: () => listings };
  }

  const file = (at: number, width = 8, height = 6): SavedScreenshot => ({ path: `/p/screenshot-${at}.png`, createdAt: at, width, height, bytes: 100 });

  it("adds the history folder's images that no record names, with their size and time, and reports the final count once", async () => {
    const { storage, clock } = await storedThree();
    storage.setItem(HISTORY_STORAGE_KEY, (storage.getItem(HISTORY_STORAGE_KEY) ?? "").slice(0, -5));
    expect(storage.getItem(historyEntryKey("hist_20_2"))).not.toBeNull();
    storage.removeItem?.(historyEntryKey("hist_20_2"));
    const folder = folderOf([file(30), file(25, 1920, 1080), file(20), file(5)], ["/p/screenshot-5.png"]);
    const store = createHistoryStore({ storage, makeThumbnail: async (dataUrl) => `thumb(${dataUrl})`, savedScreenshots: folder.savedScreenshots, now: () => clock.now });

    expect(store.list().map((entry) => entry.createdAt)).toEqual([30, 10]);
    expect(store.takeNotice()).toBeNull();
    const recovered = await store.recoverFromFiles();

    expect(recovered?.notice).toEqual({ key: "status.historyRecovered", params: { count: 5, backup: "quillframe.history.backup" } });
    const entries = recovered?.entries ?? [];
    expect(entries.map((entry) => [entry.createdAt, entry.width, entry.height, entry.imagePath])).toEqual([
      [30, 4, 3, "/p/screenshot-30.png"],
      [25, 1920, 1080, "/p/screenshot-25.png"],
      [20, 8, 6, "/p/screenshot-20.png"],
      [10, 4, 3, "/p/screenshot-10.png"],
      [5, 8, 6, "/p/screenshot-5.png"],
    ]);
    expect(entries[0]?.snapshot.layers).toHaveLength(1);
    expect(entries[1]).toMatchObject({ thumbnailDataUrl: "thumb(data:image/png;base64,/p/screenshot-25.png)", imageDataUrl: null, snapshot: { layers: [], frameStyle: HISTORY_FALLBACK_FRAME_STYLE } });
    expect(entries[4]?.thumbnailDataUrl).toBe("");
    expect(new Set(entries.map((entry) => entry.id)).size).toBe(5);
    expect(folder.loaded.sort()).toEqual(["/p/screenshot-20.png", "/p/screenshot-25.png", "/p/screenshot-5.png"]);

    expect(makeStore(storage).list()).toEqual(entries);
    expect(await store.recoverFromFiles()).toBeNull();
    expect(folder.listings()).toBe(1);
  });

  it("loads only the images that rank among the newest 50", async () => {
    const { storage } = await storedThree();
    storage.setItem(HISTORY_STORAGE_KEY, "{");
    // The three recorded entries (10, 20, 30) are newer than every one of the 60 images.
    const folder = folderOf(Array.from({ length: 60 }, (_, i) => file(9 - i * 0.125)));
    const store = createHistoryStore({ storage, makeThumbnail: async (dataUrl) => dataUrl, savedScreenshots: folder.savedScreenshots });
    store.list();
    const recovered = await store.recoverFromFiles();
    expect(recovered?.entries).toHaveLength(HISTORY_LIMIT);
    expect(recovered?.notice.params?.count).toBe(HISTORY_LIMIT);
    expect(folder.loaded).toHaveLength(HISTORY_LIMIT - 3);
    expect(folder.loaded.at(-1)).toBe(`/p/screenshot-${9 - (HISTORY_LIMIT - 4) * 0.125}.png`);
    expect(recovered?.entries.slice(0, 3).map((entry) => entry.createdAt)).toEqual([30, 20, 10]);
  });

  it("looks at no files while the stored list reads well", async () => {
    const { storage } = await storedThree();
    const folder = folderOf([file(99)]);
    const store = createHistoryStore({ storage, makeThumbnail: async (dataUrl) => dataUrl, savedScreenshots: folder.savedScreenshots });
    expect(store.list()).toHaveLength(3);
    expect(await store.recoverFromFiles()).toBeNull();
    expect(folder.listings()).toBe(0);
  });

  it("a second, different unreadable index gets its own backup and the first one stays", async () => {
    const { storage } = await storedThree();
    storage.setItem(HISTORY_STORAGE_KEY, "first{");
    makeStore(storage).list();
    storage.setItem(HISTORY_STORAGE_KEY, "second{");
    const store = makeStore(storage);
    store.list();
    expect(storage.getItem("quillframe.history.backup")).toBe("first{");
    expect(storage.getItem("quillframe.history.backup.2")).toBe("second{");
    expect(store.takeNotice()?.params?.backup).toBe("quillframe.history.backup.2");
  });

  it("is not replaced by any write while no backup of it can be made", async () => {
    const { storage } = await storedThree();
    storage.setItem(HISTORY_STORAGE_KEY, "[{\"id\":");
    const full: KeyValueStorage = {
      get length() {
        return storage.length ?? 0;
      },
      key: (index) => storage.key?.(index) ?? null,
      getItem: (key) => storage.getItem(key),
      setItem: () => {
        throw new Error("The quota has been exceeded.");
      },
      removeItem: (key) => storage.removeItem?.(key),
    };
    const store = makeStore(full);
    expect(store.list()).toHaveLength(3);
    expect(store.takeNotice()).toEqual({ key: "status.historyUnreadableNotKept", params: { error: "The quota has been exceeded." } });
    const added = await store.add({ filePath: "/p/x.png", dataUrl: "data:image/png;base64,AAAA" }, 1, 1, SNAPSHOT, []);
    expect(added).toEqual({ ok: false, error: { key: "The quota has been exceeded." } });
    expect(storage.getItem(HISTORY_STORAGE_KEY)).toBe("[{\"id\":");
  });
});
