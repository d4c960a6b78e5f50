import { createDocumentSnapshot } from "../model/documentSnapshot";
import type { AnnotationLayer } from "../model/annotationLayer";
import type { FrameStyle } from "../model/frameStyle";
import type { EditorStore, EditorStoreApi } from "./editorStoreTypes";
import type { HistoryEntriesPort } from "./ports";

interface Seen {
  readonly entryId: string;
  readonly layers: readonly AnnotationLayer[];
  readonly frameStyle: FrameStyle;
}

/**
 * Keeps the open screenshot-history entry's layers and frame style in step with the editor.
 * Nothing happens while no entry is open. A change is detected by identity, serialised once,
 * and written only when its text differs from the last write, so unchanged content is never
 * written twice in a row. Returns the function that stops the sync.
 */
export function installHistorySync(store: EditorStoreApi, port: HistoryEntriesPort): () => void {
  let seen: Seen | null = null;
  let lastWritten: string | null = null;

  function sync(state: EditorStore): void {
    const { currentHistoryEntryId: entryId, layers, frameStyle } = state;
    if (entryId === null) {
      seen = null;
      lastWritten = null;
      return;
    }
    if (seen !== null && seen.entryId === entryId && seen.layers === layers && seen.frameStyle === frameStyle) return;
    seen = { entryId, layers, frameStyle };
    const text = `${entryId}:${JSON.stringify({ layers, frameStyle })}`;
    if (text === lastWritten) return;
    lastWritten = text;
    const written = port.updateSnapshot(entryId, createDocumentSnapshot(layers, frameStyle), state.historyEntries);
    if (written.ok) store.setState({ historyEntries: written.data });
  }

  return store.subscribe(sync);
}
