import { useId } from "react";
import { SettingsHint } from "./SettingsHint";
import { useDraftText } from "./useDraftText";

interface SettingsTextAreaProps {
  readonly accessibleName: string;
  readonly value: string;
  readonly onChange: (value: string) => Promise<void> | void;
  readonly placeholder: string;
  readonly hint: string;
}

/** A three-row text area that writes every change through `onChange`. */
export function SettingsTextArea({ accessibleName, value, onChange, placeholder, hint }: SettingsTextAreaProps) {
  const hintId = useId();
  const draft = useDraftText(value, onChange);
  return (
    <div className="settingsField">
      <textarea
        className="settingsInput settingsTextArea"
        rows={3}
        aria-label={accessibleName}
        aria-describedby={hintId}
        placeholder={placeholder}
        value={draft.value}
        onFocus={draft.onFocus}
        onBlur={draft.onBlur}
        onChange={(event) => draft.onChange(event.target.value)}
      />
      <SettingsHint id={hintId}>{hint}</SettingsHint>
    </div>
  );
}
