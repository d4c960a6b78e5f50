import { describe, expect, it, vi } from "vitest";
import { ok } from "../../services/result";
import type { DocumentSnapshot } from "../model/documentSnapshot";
import { addRects, createTestKit, fakeEntry, fakeImage } from "./editorStoreTestKit";
import type { HistoryEntriesPort, HistoryEntry } from "./ports";

function syncKit() {
  const writes: { id: string; snapshot: DocumentSnapshot }[] = [];
  const port: HistoryEntriesPort = {
    trimToMax: () => [],
    list: () => [],
    updateSnapshot: vi.fn((id: string, snapshot: DocumentSnapshot, entries: readonly HistoryEntry[]) => {
      writes.push({ id, snapshot });
      return ok(entries.map((entry) => (entry.id === id ? { ...entry, snapshot } : entry)));
    }),
  };
  const kit = createTestKit({ history: port });
  return { kit, writes };
}

async function openEntry(kit: ReturnType<typeof createTestKit>, id: string) {
  await kit.store.getState().loadImageDataUrl(fakeImage(100, 100));
  const load = { dataUrl: fakeImage(100, 100), loadCounter: kit.store.getState().loadCounter };
  kit.store.getState().attachHistoryEntry(load, id, [fakeEntry(id)]);
}

describe("screenshot-history sync", () => {
  it("writes nothing while no entry is open", () => {
    const { kit, writes } = syncKit();
    addRects(kit, 2);
    kit.store.getState().setFramePadding(3);
    expect(writes).toEqual([]);
  });

  it("writes each changed document once, as a copy, and replaces the entry list", async () => {
    const { kit, writes } = syncKit();
    await openEntry(kit, "hist_1");
    expect(writes).toHaveLength(1);
    const [id] = addRects(kit, 1);
    kit.store.getState().moveLayer(id ?? "", 4, 0, { skipHistory: true });
    expect(writes.map((write) => write.snapshot.layers.length)).toEqual([0, 1, 1]);
    const last = writes.at(-1)?.snapshot;
    expect(last?.layers[0]?.bounds.x).toBe(4);
    expect(last?.layers[0]).not.toBe(kit.store.getState().layers[0]);
    expect(kit.store.getState().historyEntries[0]?.snapshot).toBe(last);
  });

  it("a new list with the same content is not written again", async () => {
    const { kit, writes } = syncKit();
    await openEntry(kit, "hist_1");
    const [id] = addRects(kit, 1);
    const count = writes.length;
    kit.store.getState().moveLayer(id ?? "", 5, 0, { skipHistory: true });
    kit.store.getState().moveLayer(id ?? "", -5, 0, { skipHistory: true });
    kit.store.getState().moveLayer(id ?? "", 0, 0, { skipHistory: true });
    expect(writes).toHaveLength(count + 2);
  });

  it("stops when the link is dropped and starts afresh when another entry opens", async () => {
    const { kit, writes } = syncKit();
    await openEntry(kit, "hist_1");
    kit.store.setState({ currentHistoryEntryId: null });
    addRects(kit, 1);
    expect(writes.map((write) => write.id)).toEqual(["hist_1"]);
    kit.store.setState({ currentHistoryEntryId: "hist_1" });
    expect(writes.map((write) => write.id)).toEqual(["hist_1", "hist_1"]);
  });
});
