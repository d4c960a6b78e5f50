import { useStore } from "zustand";
import type { EditorStore } from "./editorStoreTypes";
import { editorStore } from "./editorStoreWiring";

/** Reads the editor store in a component; it redraws when the selected value changes identity. */
export function useEditorStore<T>(selector: (state: EditorStore) => T): T {
  return useStore(editorStore, selector);
}
