import { useEffect, type DragEvent, type RefObject } from "react";
import type { EditorStoreApi } from "../store/editorStoreTypes";
import { canvasKeyAction, targetsTextEntry } from "./canvasKeys";

/** Editor keys on the whole window; they are left alone while text is being typed anywhere. */
export function useCanvasKeys(store: EditorStoreApi): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const state = store.getState();
      const editing = state.layers.some((layer) => layer.id === state.editingLayerId);
      if (editing || targetsTextEntry(event.target)) return;
      const action = canvasKeyAction(event, state.selectedLayerId !== null);
      if (action === null) return;
      if (action === "clearSelection") {
        state.selectLayer(null);
        state.setEditingLayerId(null);
        return;
      }
      event.preventDefault();
      if (action === "deleteSelected") state.deleteSelected();
      else if (action === "undo") state.undo();
      else state.redo();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [store]);
}

/** Ctrl or Cmd + wheel zooms the view instead of scrolling it; a plain wheel scrolls. */
export function useWheelZoom(target: RefObject<HTMLElement | null>, store: EditorStoreApi): void {
  useEffect(() => {
    const element = target.current;
    if (element === null) return undefined;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      store.getState().zoomByScroll(event.deltaY);
    };
    // Not passive: the page must not scroll or zoom itself while the view zooms.
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, [target, store]);
}

/** Drop handlers for the canvas area: only the first dropped file is opened, and the web view never navigates to it. */
export function fileDropHandlers(store: EditorStoreApi) {
  return {
    onDragOver(event: DragEvent) {
      event.preventDefault();
      event.dataTransfer.dropEffect = "copy";
    },
    onDrop(event: DragEvent) {
      event.preventDefault();
      const file = event.dataTransfer.files[0];
      if (file !== undefined) void store.getState().importImageFile(file);
    },
  };
}
