import type { HistoryEntryActions } from "./editorStoreTypes";
import type { HistoryEntry } from "./ports";
import type { StoreContext } from "./storeContext";

const NOT_FOUND = { key: "errors.history_entry_not_found" } as const;
const UNAVAILABLE = { key: "The screenshot history is unavailable in this window" } as const;
const DAMAGED = { key: "errors.history_screenshot_is_damaged_or_incomplete" } as const;

/** The open entry stays open unless it is among those removed. */
function openAfterRemoval(ctx: StoreContext, removed: readonly string[]): string | null {
  const open = ctx.get().currentHistoryEntryId;
  return open !== null && removed.includes(open) ? null : open;
}

function exists(entries: readonly HistoryEntry[], id: string): boolean {
  return entries.some((entry) => entry.id === id);
}

/** The screenshot-history panel's actions. Files stay on disk: only list entries are removed. */
export function createHistoryEntryActions(ctx: StoreContext): HistoryEntryActions {
  // Only the newest request to open an entry may put its image in place.
  let latestOpen = 0;

  function applyRemoval(ids: readonly string[], key: string, params?: Record<string, number>): void {
    const records = ctx.deps.historyRecords;
    if (records === undefined) return ctx.set({ statusMessage: UNAVAILABLE });
    const { historyEntries } = ctx.get();
    const removed = ids.length === 1 ? records.remove(ids[0] ?? "", historyEntries) : records.removeMany(ids, historyEntries);
    if (!removed.ok) return ctx.set({ statusMessage: removed.error });
    ctx.set({
      historyEntries: removed.data,
      currentHistoryEntryId: openAfterRemoval(ctx, ids),
      statusMessage: params === undefined ? { key } : { key, params },
    });
  }

  async function recoverHistoryFromFiles(): Promise<void> {
    const recovered = await ctx.deps.history?.recoverFromFiles?.();
    if (recovered === null || recovered === undefined) return;
    ctx.set({ historyEntries: recovered.entries, statusMessage: recovered.notice });
  }

  return {
    recoverHistoryFromFiles,

    refreshHistory() {
      const history = ctx.deps.history;
      if (history === undefined) return;
      const historyEntries = history.list();
      const notice = history.takeNotice?.() ?? null;
      ctx.set(notice === null ? { historyEntries } : { historyEntries, statusMessage: notice });
      void recoverHistoryFromFiles();
    },

    async openHistoryFolder() {
      const files = ctx.deps.historyFiles;
      const opened = files === undefined ? { ok: false as const, error: UNAVAILABLE } : await files.openHistoryFolder();
      ctx.set({ statusMessage: opened.ok ? null : opened.error });
    },

    async loadHistoryEntry(id) {
      const { historyRecords: records, historyFiles: files } = ctx.deps;
      if (records === undefined || files === undefined) return ctx.set({ statusMessage: UNAVAILABLE });
      const request = ++latestOpen;
      const found = records.getById(id, ctx.get().historyEntries);
      if (!found.ok) return ctx.set({ statusMessage: found.error });
      const entry = found.data;
      const image = await files.loadOriginalScreenshot(entry.imagePath, entry.imageDataUrl);
      if (request !== latestOpen) return;
      if (!image.ok) return ctx.set({ statusMessage: image.error });
      const decoded = await ctx.deps.decodeImage(image.data);
      if (request !== latestOpen) return;
      if (!decoded.ok) return ctx.set({ statusMessage: DAMAGED });
      ctx.get().restoreDocument({
        imageDataUrl: image.data,
        width: entry.width,
        height: entry.height,
        snapshot: entry.snapshot,
        historyEntryId: id,
        status: { key: "status.history_item_loaded" },
      });
    },

    removeHistoryEntry(id) {
      if (!exists(ctx.get().historyEntries, id)) return ctx.set({ statusMessage: NOT_FOUND });
      applyRemoval([id], "status.history_item_removed");
    },

    removeHistoryEntries(ids) {
      if (ids.length === 0) return;
      const entries = ctx.get().historyEntries;
      if (!ids.some((id) => exists(entries, id))) return ctx.set({ statusMessage: NOT_FOUND });
      if (ids.length === 1) return applyRemoval(ids, "status.history_item_removed");
      applyRemoval(ids, "status.removed_count_history_items", { count: ids.length });
    },

    clearHistory() {
      const records = ctx.deps.historyRecords;
      if (records === undefined) return ctx.set({ statusMessage: UNAVAILABLE });
      const cleared = records.clearAll();
      if (!cleared.ok) return ctx.set({ statusMessage: cleared.error });
      ctx.set({ historyEntries: cleared.data, currentHistoryEntryId: null, statusMessage: { key: "status.history_cleared" } });
    },
  };
}
