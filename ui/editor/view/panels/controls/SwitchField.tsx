interface SwitchFieldProps {
  readonly label: string;
  readonly checked: boolean;
  readonly onChange: (checked: boolean) => void;
}

/** An on/off switch with its label; the whole row is one button. */
export function SwitchField({ label, checked, onChange }: SwitchFieldProps) {
  return (
    <button type="button" role="switch" aria-checked={checked} className="qf-switch" onClick={() => onChange(!checked)}>
      <span className="qf-switch-label">{label}</span>
      <span className="qf-switch-track" aria-hidden="true">
        <span className="qf-switch-thumb" />
      </span>
    </button>
  );
}
