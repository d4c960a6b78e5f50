import { runDetached } from "../../store/detached";
import type { EditorStore } from "../../store/editorStoreTypes";

/**
 * What the extract-text button does. A finished recognition whose panel is closed is shown
 * again (with the select tool, which copies words); otherwise the image is recognised afresh.
 */
export function pressExtractText(state: EditorStore): void {
  if (state.ocrResult !== null && !state.ocrPanelOpen) {
    state.setOcrPanelOpen(true);
    state.setActiveTool("select");
    return;
  }
  runDetached("text recognition", () => state.runOcrForCopy());
}
