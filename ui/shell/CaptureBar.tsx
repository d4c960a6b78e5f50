import { formatUserMessage } from "../i18n";

export interface CaptureBarProps {
  delayMs: number;
  /** Absent while the action is not available in this build; the button is then disabled. */
  onCapture?: () => void;
  onCaptureDelayed?: () => void;
  onOpenSettings?: () => void;
}

/** Capture now, capture after the configured delay, and the settings dialog. */
export function CaptureBar({ delayMs, onCapture, onCaptureDelayed, onOpenSettings }: CaptureBarProps) {
  return (
    <div className="qf-capture-bar" role="toolbar" aria-label={formatUserMessage("settings.sectionCapture")}>
      <button type="button" className="qf-button qf-button-primary" disabled={onCapture === undefined} onClick={onCapture}>
        {formatUserMessage("settings.sectionCapture")}
      </button>
      <button type="button" className="qf-button" disabled={onCaptureDelayed === undefined} onClick={onCaptureDelayed}>
        {formatUserMessage({ key: "capture.delaySeconds", params: { seconds: delayMs / 1000 } })}
      </button>
      <button type="button" className="qf-button" disabled={onOpenSettings === undefined} onClick={onOpenSettings}>
        {formatUserMessage("settings.title")}
      </button>
    </div>
  );
}
