import { useId, type ReactNode } from "react";
import { SettingsHint } from "./SettingsHint";

interface SettingsToggleProps {
  readonly label: string;
  readonly checked: boolean;
  readonly onChange: (checked: boolean) => void;
  readonly hint?: string;
  readonly disabled?: boolean;
  /** Shown after the label, such as a badge. */
  readonly aside?: ReactNode;
}

/** An on/off switch named by its label and described by its hint. */
export function SettingsToggle({ label, checked, onChange, hint, disabled = false, aside }: SettingsToggleProps) {
  const hintId = useId();
  return (
    <div className="settingsRow">
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-describedby={hint === undefined ? undefined : hintId}
        className="settingsToggle"
        disabled={disabled}
        onClick={() => onChange(!checked)}
      >
        <span className="settingsToggleLabel">
          {label}
          {aside}
        </span>
        <span className="settingsToggleTrack" aria-hidden="true">
          <span className="settingsToggleThumb" />
        </span>
      </button>
      {hint !== undefined && <SettingsHint id={hintId}>{hint}</SettingsHint>}
    </div>
  );
}
