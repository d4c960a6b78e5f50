import { formatUserMessage, translateMessage } from "../i18n";
import type { MessageRecord } from "../services/result";

export interface StatusToastProps {
  status: MessageRecord | null;
  ocrRunning: boolean;
}

/** The one line that reports what the last action did; shown while there is something to say. */
export function StatusToast({ status, ocrRunning }: StatusToastProps) {
  if (status === null && !ocrRunning) return null;
  const text = status !== null ? translateMessage(status) : formatUserMessage("status.runningOcr");
  return (
    <div className="qf-status-toast" role="status" aria-live="polite">
      {text}
    </div>
  );
}
