import { editorStore } from "../editor/store/editorStoreWiring";
import type { EditorStoreApi } from "../editor/store/editorStoreTypes";
import { formatUserMessage, translateMessage } from "../i18n";
import type { MessageRecord } from "../services/result";
import { statusKind } from "./statusKind";
import { useStatusVisibility } from "./statusVisibility";
import "./statusToast.css";

export interface StatusToastProps {
  status: MessageRecord | null;
  ocrRunning: boolean;
  /** The store whose OCR job the Stop button ends; the main window's by default. */
  store?: EditorStoreApi;
}

/**
 * The one line that reports what the last action did, at the bottom left over the canvas;
 * shown while there is something to say or OCR runs, with a Stop button for the running OCR.
 * Information fades after a few seconds (not while the pointer rests on it); an error stays,
 * with a Dismiss button, until dismissed or replaced.
 */
export function StatusToast({ status, ocrRunning, store = editorStore }: StatusToastProps) {
  const visibility = useStatusVisibility(status);
  const shownStatus = visibility.phase === "gone" ? null : status;
  if (shownStatus === null && !ocrRunning) return null;
  const text = shownStatus !== null ? translateMessage(shownStatus) : formatUserMessage("status.runningOcr");
  const isError = shownStatus !== null && statusKind(shownStatus) === "error";
  const fading = shownStatus !== null && visibility.phase === "fading";
  return (
    <div
      className={`qf-status-toast qf-status-toast-corner${isError ? " qf-status-toast-error" : ""}${fading ? " qf-status-toast-fading" : ""}`}
      onMouseEnter={visibility.hold}
      onMouseLeave={visibility.release}
    >
      <span className="qf-status-toast-text" role="status" aria-live="polite">
        {text}
      </span>
      {ocrRunning ? (
        <button type="button" className="qf-button qf-status-toast-stop" onClick={() => store.getState().stopOcrScan()}>
          Stop
        </button>
      ) : null}
      {isError ? (
        <button
          type="button"
          className="qf-status-toast-dismiss"
          aria-label={formatUserMessage("common.dismiss")}
          title={formatUserMessage("common.dismiss")}
          onClick={visibility.dismiss}
        >
          ×
        </button>
      ) : null}
    </div>
  );
}
