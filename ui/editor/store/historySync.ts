import { createDocumentSnapshot } from "../model/documentSnapshot";
import type { EditorSnapshot } from "./editorSnapshot";
import type { EditorStore, EditorStoreApi } from "./editorStoreTypes";
import type { HistoryEntriesPort } from "./ports";

interface Seen {
  readonly entryId: string;
  readonly present: EditorSnapshot;
}

/**
 * Keeps the open screenshot-history entry's layers and frame style in step with the editor's
 * undo steps: the document is written when a step is committed (or undone, or redone), never
 * for the intermediate updates of a drag, a slider or typing. Nothing happens while no entry
 * is open. A new step is detected by identity, serialised once, and written only when its text
 * differs from the last write. Returns the function that stops the sync.
 */
export function installHistorySync(store: EditorStoreApi, port: HistoryEntriesPort): () => void {
  let seen: Seen | null = null;
  let lastWritten: string | null = null;

  function sync(state: EditorStore): void {
    const { currentHistoryEntryId: entryId } = state;
    const { present } = state.history;
    if (entryId === null) {
      seen = null;
      lastWritten = null;
      return;
    }
    if (seen !== null && seen.entryId === entryId && seen.present === present) return;
    seen = { entryId, present };
    const { layers, frameStyle } = present;
    const text = `${entryId}:${JSON.stringify({ layers, frameStyle })}`;
    if (text === lastWritten) return;
    lastWritten = text;
    const written = port.updateSnapshot(entryId, createDocumentSnapshot(layers, frameStyle), state.historyEntries);
    if (written.ok) store.setState({ historyEntries: written.data });
  }

  return store.subscribe(sync);
}
