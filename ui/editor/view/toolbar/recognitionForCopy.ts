import { runDetached } from "../../store/detached";
import type { EditorStore } from "../../store/editorStoreTypes";

/**
 * The text-recognition actions the extract-text button drives. They belong to the recognition
 * feature and join the store when it does, so the button looks them up when it is drawn and
 * stays disabled while the store has none.
 */
interface RecognitionForCopy {
  readonly runOcrForCopy: () => unknown;
  readonly setOcrPanelOpen: ((open: boolean) => void) | null;
}

type MaybeRecognition = Partial<Record<"runOcrForCopy" | "setOcrPanelOpen", unknown>>;

export function recognitionForCopy(state: EditorStore): RecognitionForCopy | null {
  const { runOcrForCopy, setOcrPanelOpen } = state as unknown as MaybeRecognition;
  if (typeof runOcrForCopy !== "function") return null;
  return {
    runOcrForCopy: () => runOcrForCopy.call(state),
    setOcrPanelOpen: typeof setOcrPanelOpen === "function" ? (open) => setOcrPanelOpen.call(state, open) : null,
  };
}

/**
 * A finished recognition whose panel is closed is shown again (with the select tool, which
 * copies words); otherwise the image is recognised afresh.
 */
export function pressExtractText(state: EditorStore): void {
  const recognition = recognitionForCopy(state);
  if (recognition === null) return;
  if (state.ocrResult !== null && !state.ocrPanelOpen) {
    recognition.setOcrPanelOpen?.(true);
    state.setActiveTool("select");
    return;
  }
  runDetached("text recognition", recognition.runOcrForCopy);
}
