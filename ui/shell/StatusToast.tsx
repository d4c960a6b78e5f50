import { useStore } from "zustand";
import { editorStore } from "../editor/store/editorStoreWiring";
import type { EditorStore, EditorStoreApi } from "../editor/store/editorStoreTypes";
import { formatUserMessage, translateMessage } from "../i18n";
import type { MessageRecord } from "../services/result";
import "./statusToast.css";

export interface StatusToastProps {
  status: MessageRecord | null;
  ocrRunning: boolean;
  /** The store whose OCR job the Stop button ends; the main window's by default. */
  store?: EditorStoreApi;
}

/** The recognition feature adds `stopOcrScan` to the store; until then there is nothing to stop. */
function ocrStopper(state: EditorStore): (() => unknown) | null {
  const stop: unknown = Reflect.get(state, "stopOcrScan");
  return typeof stop === "function" ? () => stop.call(state) : null;
}

const canStopOcr = (state: EditorStore) => ocrStopper(state) !== null;

/**
 * The one line that reports what the last action did, at the bottom left over the canvas;
 * shown while there is something to say or OCR runs, with a Stop button for the running OCR.
 */
export function StatusToast({ status, ocrRunning, store = editorStore }: StatusToastProps) {
  const stoppable = useStore(store, canStopOcr);
  if (status === null && !ocrRunning) return null;
  const text = status !== null ? translateMessage(status) : formatUserMessage("status.runningOcr");
  return (
    <div className="qf-status-toast qf-status-toast-corner">
      <span className="qf-status-toast-text" role="status" aria-live="polite">
        {text}
      </span>
      {ocrRunning && stoppable ? (
        <button type="button" className="qf-button qf-status-toast-stop" onClick={() => void ocrStopper(store.getState())?.()}>
          Stop
        </button>
      ) : null}
    </div>
  );
}
