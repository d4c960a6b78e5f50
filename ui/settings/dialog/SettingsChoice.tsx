import { useId } from "react";
import { SettingsHint } from "./SettingsHint";

export interface ChoiceOption<T extends string> {
  readonly value: T;
  readonly label: string;
}

interface SettingsChoiceProps<T extends string> {
  readonly label?: string;
  /** Names the list when the section heading above it is its only visible label. */
  readonly accessibleName?: string;
  readonly value: T;
  readonly options: readonly ChoiceOption<T>[];
  readonly onChange: (value: T) => void;
  readonly hint?: string;
  readonly disabled?: boolean;
}

/** A drop-down list of fixed choices. */
export function SettingsChoice<T extends string>({ label, accessibleName, value, options, onChange, hint, disabled = false }: SettingsChoiceProps<T>) {
  const selectId = useId();
  const hintId = useId();
  return (
    <div className="settingsField">
      {label !== undefined && (
        <label className="settingsFieldLabel" htmlFor={selectId}>
          {label}
        </label>
      )}
      <select
        id={selectId}
        className="settingsSelect"
        aria-label={label === undefined ? accessibleName : undefined}
        aria-describedby={hint === undefined ? undefined : hintId}
        value={value}
        disabled={disabled}
        onChange={(event) => {
          const chosen = options.find((option) => option.value === event.target.value);
          if (chosen !== undefined) onChange(chosen.value);
        }}
      >
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
      {hint !== undefined && <SettingsHint id={hintId}>{hint}</SettingsHint>}
    </div>
  );
}
