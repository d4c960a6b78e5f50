import { useEffect } from "react";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import { outputCommandFor, type OutputCommand } from "./actionKeys";

function run(store: EditorStoreApi, command: OutputCommand): void {
  const state = store.getState();
  if (command === "copy") void state.copyExport();
  else if (command === "save") void state.saveExport();
  else void state.printExport();
}

/**
 * Ctrl/Cmd + C, S and P on the whole window while an image is loaded, wherever the focus is
 * (text fields included); their default action is suppressed. Without an image the keys are
 * left entirely to the page. A held key runs its command once, not once per repeat.
 */
export function useOutputKeys(store: EditorStoreApi): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (store.getState().imageDataUrl === null) return;
      const command = outputCommandFor(event);
      if (command === null) return;
      event.preventDefault();
      if (!event.repeat) run(store, command);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [store]);
}
