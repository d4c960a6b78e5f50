import type { EditorSnapshot } from "./editorSnapshot";
import type { EditorStore, EditorStoreApi } from "./editorStoreTypes";
import type { UndoHistory } from "./undoService";

type Reach = Pick<EditorStore, "imageDataUrl" | "history">;

/**
 * The images the editor can still show: the one in place and every image an undo or redo step
 * would put back. Anything else the page keeps for an image (a held blob, a history link keyed by
 * its data URL) can be let go.
 */
export function reachableImages({ imageDataUrl, history }: Reach): ReadonlySet<string> {
  const images = new Set<string>();
  const add = (snapshot: EditorSnapshot) => {
    if (snapshot.imageDataUrl !== null) images.add(snapshot.imageDataUrl);
  };
  if (imageDataUrl !== null) images.add(imageDataUrl);
  history.past.forEach(add);
  add(history.present);
  history.future.forEach(add);
  return images;
}

/** Told which images are still reachable whenever that may have changed. */
export type ImageReachListener = (reachable: ReadonlySet<string>) => void;

/**
 * Tells each listener the reachable images now and after every update that changes the image in
 * place or the undo history (by identity: a drag's intermediate updates cost nothing). Returns the
 * function that stops listening.
 */
export function installImageRelease(store: EditorStoreApi, listeners: readonly ImageReachListener[]): () => void {
  let seen: { image: string | null; history: UndoHistory } | null = null;
  function check(state: EditorStore): void {
    if (seen !== null && seen.image === state.imageDataUrl && seen.history === state.history) return;
    seen = { image: state.imageDataUrl, history: state.history };
    const reachable = reachableImages(state);
    for (const listener of listeners) listener(reachable);
  }
  check(store.getState());
  return store.subscribe(check);
}
