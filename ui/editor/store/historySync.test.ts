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

  it("writes each committed step once, as a copy, and replaces the entry list", async () => {
    const { kit, writes } = syncKit();
    await openEntry(kit, "hist_1");
    expect(writes).toHaveLength(1);
    const [id] = addRects(kit, 1);
    kit.store.getState().moveLayer(id ?? "", 4, 0, { skipHistory: true });
    kit.store.getState().commitCurrentState();
    expect(writes.map((write) => write.snapshot.layers.length)).toEqual([0, 1, 1]);
    const last = writes.at(-1)?.snapshot;
    expect(last?.layers[0]?.bounds.x).toBe(4);
    expect(last?.layers[0]).not.toBe(kit.store.getState().layers[0]);
    expect(kit.store.getState().historyEntries[0]?.snapshot).toBe(last);
  });

  it("writes nothing for the pointer steps of a drag, once when it ends, and again on undo and redo", async () => {
    const { kit, writes } = syncKit();
    await openEntry(kit, "hist_1");
    const [id] = addRects(kit, 1);
    const count = writes.length;
    for (let step = 0; step < 100; step += 1) kit.store.getState().moveLayer(id ?? "", 1, 0, { skipHistory: true });
    for (let step = 0; step < 30; step += 1) kit.store.getState().setShadow(step, { skipHistory: true });
    expect(writes).toHaveLength(count);

    kit.store.getState().commitCurrentState();
    expect(writes).toHaveLength(count + 1);
    expect(writes.at(-1)?.snapshot.frameStyle.shadowPercent).toBe(29);
    kit.store.getState().undo();
    expect(writes.at(-1)?.snapshot.layers[0]?.bounds.x).toBe(kit.store.getState().layers[0]?.bounds.x);
    kit.store.getState().redo();
    expect(writes).toHaveLength(count + 3);
  });

  it("a step with the same content is not written again", async () => {
    const { kit, writes } = syncKit();
    await openEntry(kit, "hist_1");
    const [id] = addRects(kit, 1);
    const count = writes.length;
    kit.store.getState().moveLayer(id ?? "", 5, 0);
    kit.store.getState().moveLayer(id ?? "", -5, 0);
    kit.store.getState().moveLayer(id ?? "", 0, 0);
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
