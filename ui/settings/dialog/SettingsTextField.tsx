import { useId } from "react";
import { SettingsHint } from "./SettingsHint";
import { useDraftText } from "./useDraftText";

interface SettingsTextFieldProps {
  /** The visible label; a field inside a labelled group may carry only an accessible name. */
  readonly label?: string;
  readonly accessibleName?: string;
  readonly value: string;
  readonly onChange: (value: string) => Promise<void> | void;
  readonly placeholder?: string;
  readonly hint?: string;
  /** Masked input for credentials. */
  readonly secret?: boolean;
  readonly type?: "text" | "number";
  readonly readOnly?: boolean;
  readonly min?: number;
  readonly max?: number;
  readonly className?: string;
}

/** A labelled text, number or masked field that writes every change through `onChange`. */
export function SettingsTextField(props: SettingsTextFieldProps) {
  const { label, accessibleName, value, onChange, placeholder, hint, secret = false, type = "text", readOnly = false } = props;
  const inputId = useId();
  const hintId = useId();
  const draft = useDraftText(value, onChange);
  return (
    <div className={props.className === undefined ? "settingsField" : `settingsField ${props.className}`}>
      {label !== undefined && (
        <label className="settingsFieldLabel" htmlFor={inputId}>
          {label}
        </label>
      )}
      <input
        id={inputId}
        className="settingsInput"
        type={secret ? "password" : type}
        autoComplete={secret ? "off" : undefined}
        spellCheck={false}
        aria-label={label === undefined ? (accessibleName ?? placeholder) : undefined}
        aria-describedby={hint === undefined ? undefined : hintId}
        placeholder={placeholder}
        readOnly={readOnly}
        min={props.min}
        max={props.max}
        value={draft.value}
        onFocus={draft.onFocus}
        onBlur={draft.onBlur}
        onChange={(event) => {
          if (!readOnly) draft.onChange(event.target.value);
        }}
      />
      {hint !== undefined && <SettingsHint id={hintId}>{hint}</SettingsHint>}
    </div>
  );
}
