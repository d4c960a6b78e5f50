import { useEffect } from "react";
import type { Bounds } from "../../model/bounds";
import type { EditorStore, EditorStoreApi } from "../../store/editorStoreTypes";
import type { ImagePoint } from "../pendingShape";

/** A search rectangle must be wider and taller than this, in image pixels; a smaller one cancels. */
const MIN_SEARCH_SIDE = 4;

export interface LensDrag {
  readonly start: ImagePoint;
  readonly current: ImagePoint;
}

export function lensSessionActive(state: EditorStore): boolean {
  return state.lensSearchSession?.active === true && state.activeTool === "select";
}

/** The dragged rectangle with its corners ordered and sides of at least one pixel. */
export function lensRect(drag: LensDrag): Bounds {
  return {
    x: Math.min(drag.start.x, drag.current.x),
    y: Math.min(drag.start.y, drag.current.y),
    width: Math.max(1, Math.abs(drag.current.x - drag.start.x)),
    height: Math.max(1, Math.abs(drag.current.y - drag.start.y)),
  };
}

/** Searches the released rectangle, or cancels the search when it is too small to mean anything. */
export function finishLensDrag(state: EditorStore, drag: LensDrag): void {
  const rect = lensRect(drag);
  if (rect.width > MIN_SEARCH_SIDE && rect.height > MIN_SEARCH_SIDE) void state.searchWithGoogleLens(rect);
  else state.cancelLensSearch();
}

/** Escape ends the search session while it waits for a rectangle. */
export function useLensEscape(store: EditorStoreApi, active: boolean): void {
  useEffect(() => {
    if (!active) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") store.getState().cancelLensSearch();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [store, active]);
}
