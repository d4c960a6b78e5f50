import { useEffect } from "react";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import { targetsTextEntry } from "../canvasKeys";
import { outputCommandFor, type OutputCommand } from "./actionKeys";

function run(store: EditorStoreApi, command: OutputCommand): void {
  const state = store.getState();
  if (command === "copy") void state.copyExport();
  else if (command === "save") void state.saveExport();
  else void state.printExport();
}

/**
 * Ctrl/Cmd + C, S and P on the whole window while an image is loaded; their default action is
 * suppressed. In a text field (the inline text editor, a preset name) Ctrl+C copies the typed
 * text as a text field does. Without an image the keys are left entirely to the page. A held
 * key runs its command once, not once per repeat.
 */
export function useOutputKeys(store: EditorStoreApi): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (store.getState().imageDataUrl === null) return;
      const command = outputCommandFor(event, targetsTextEntry(event.target));
      if (command === null) return;
      event.preventDefault();
      if (!event.repeat) run(store, command);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [store]);
}
