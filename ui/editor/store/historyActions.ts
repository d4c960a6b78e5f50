import type { Result } from "../../services/result";
import { snapshotsEqual, takeSnapshot, type EditorSnapshot } from "./editorSnapshot";
import { CLEARED_IMAGE_STATE } from "./editorState";
import type { HistoryActions } from "./editorStoreTypes";
import { rememberStyle, type StoreContext } from "./storeContext";
import { undoService, type UndoHistory } from "./undoService";

/**
 * The history link to keep after restoring `snapshot`. Within one image the link stays; when
 * undo or redo crosses a load, the link follows the image to its own entry, or is dropped
 * when that image has no entry (still saving, removed, or never saved).
 */
function linkAfterRestore(ctx: StoreContext, snapshot: EditorSnapshot): string | null {
  const { imageDataUrl, currentHistoryEntryId, historyEntries } = ctx.get();
  if (snapshot.imageDataUrl === imageDataUrl) return currentHistoryEntryId;
  const entryId = ctx.links.entryFor(snapshot.imageDataUrl);
  return historyEntries.some((entry) => entry.id === entryId) ? entryId : null;
}

/**
 * Findings, crop box and zoom belong to the image they were made on. When undo or redo brings
 * back another image they are dropped, and the load counter moves on so late results for the
 * image that left are ignored, as after a load.
 */
function imageChange(ctx: StoreContext, snapshot: EditorSnapshot) {
  const { imageDataUrl, loadCounter } = ctx.get();
  return snapshot.imageDataUrl === imageDataUrl ? {} : { ...CLEARED_IMAGE_STATE, loadCounter: loadCounter + 1 };
}

function restore(ctx: StoreContext, moved: Result<UndoHistory>): void {
  if (!moved.ok) return;
  const snapshot = moved.data.present;
  ctx.set({
    ...snapshot,
    ...imageChange(ctx, snapshot),
    history: moved.data,
    currentHistoryEntryId: linkAfterRestore(ctx, snapshot),
  });
  rememberStyle(ctx, snapshot.activePresetId, snapshot.frameStyle);
}

export function createHistoryActions(ctx: StoreContext): HistoryActions {
  return {
    undo: () => restore(ctx, undoService.undo(ctx.get().history)),
    redo: () => restore(ctx, undoService.redo(ctx.get().history)),
    commitCurrentState() {
      const state = ctx.get();
      const snapshot = takeSnapshot(state);
      if (snapshotsEqual(snapshot, state.history.present)) return;
      ctx.set({ history: undoService.commit(state.history, snapshot) });
    },
  };
}
