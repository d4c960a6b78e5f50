import { useId, type CSSProperties } from "react";

interface RangeFieldProps {
  readonly label: string;
  readonly min: number;
  readonly max: number;
  readonly value: number;
  /** Written after the number, such as "px" or "%". */
  readonly unit: string;
  readonly onChange: (value: number) => void;
}

/** How far along the track the thumb sits, 0 … 100; values past either end pin it there. */
export function trackPercent(value: number, min: number, max: number): number {
  if (!(max > min) || !Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, ((value - min) / (max - min)) * 100));
}

/**
 * A labelled slider with its value written beside the label. The label always shows the
 * value held, even one past the slider's own range: the slider then rests at its end and the
 * value is only changed when the user moves it.
 */
export function RangeField({ label, min, max, value, unit, onChange }: RangeFieldProps) {
  const id = useId();
  const fill = { "--qf-range-fill": `${trackPercent(value, min, max)}%` } as CSSProperties;
  return (
    <div className="qf-range-field">
      <div className="qf-range-head">
        <label htmlFor={id}>{label}</label>
        <output htmlFor={id} className="qf-range-value">
          {`${Math.round(value)}${unit}`}
        </output>
      </div>
      <input
        id={id}
        className="qf-range"
        type="range"
        min={min}
        max={max}
        step={1}
        value={value}
        style={fill}
        onChange={(event) => onChange(Number(event.currentTarget.value))}
      />
    </div>
  );
}
