import { useEffect, useId, useState } from "react";
import { formatUserMessage } from "../../i18n";
import { recorderShortcutText } from "../shortcutDisplay";
import { recorderOutcome } from "../shortcutKeys";

export interface ShortcutRecorderProps {
  readonly value: string;
  readonly onChange: (shortcut: string) => void;
  readonly onRecordingChange: (recording: boolean) => void;
  readonly labelledBy?: string;
  readonly describedBy?: string;
}

/**
 * A button that records the next shortcut pressed. While it records, every key press in the
 * window comes here first and does nothing else; Escape stops recording without a change.
 */
export function ShortcutRecorder({ value, onChange, onRecordingChange, labelledBy, describedBy }: ShortcutRecorderProps) {
  const [recording, setRecording] = useState(false);
  const ownId = useId();

  useEffect(() => {
    onRecordingChange(recording);
  }, [recording, onRecordingChange]);
  // A recorder taken away mid-recording (the dialog closed) leaves nothing listening.
  useEffect(() => () => onRecordingChange(false), [onRecordingChange]);

  useEffect(() => {
    if (!recording) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      const outcome = recorderOutcome(event);
      if (outcome.kind === "keepListening") return;
      if (outcome.kind === "shortcut") onChange(outcome.shortcut);
      setRecording(false);
    };
    window.addEventListener("keydown", onKeyDown, { capture: true });
    return () => window.removeEventListener("keydown", onKeyDown, { capture: true });
  }, [recording, onChange]);

  return (
    <button
      type="button"
      className={recording ? "hotkeyRecorder hotkeyRecorderActive" : "hotkeyRecorder"}
      aria-pressed={recording}
      id={ownId}
      // Named by its label and then by the shortcut it shows.
      aria-labelledby={labelledBy === undefined ? undefined : `${labelledBy} ${ownId}`}
      aria-describedby={describedBy}
      onClick={() => setRecording(true)}
      onBlur={() => setRecording(false)}
    >
      {recording ? formatUserMessage("settings.recorderListening") : recorderShortcutText(value)}
    </button>
  );
}
