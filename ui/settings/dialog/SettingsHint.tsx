import type { ReactNode } from "react";

interface SettingsHintProps {
  readonly id?: string;
  readonly warning?: boolean;
  readonly children: ReactNode;
}

/** The small explanatory line under a control; a warning stands out and is announced. */
export function SettingsHint({ id, warning = false, children }: SettingsHintProps) {
  return (
    <p id={id} className={warning ? "settingsHint settingsHintWarning" : "settingsHint"} role={warning ? "alert" : undefined}>
      {children}
    </p>
  );
}
