import { useEffect, useId, useRef, type CSSProperties } from "react";

interface RangeFieldProps {
  readonly label: string;
  readonly min: number;
  readonly max: number;
  readonly value: number;
  /** Written after the number, such as "px" or "%". */
  readonly unit: string;
  /** Every value the thumb passes through while it is dragged: shown, not yet recorded. */
  readonly onPreview: (value: number) => void;
  /** The value settled on: the thumb released, or one keyboard step. */
  readonly onCommit: (value: number) => void;
}

/** How far along the track the thumb sits, 0 … 100; values past either end pin it there. */
export function trackPercent(value: number, min: number, max: number): number {
  if (!(max > min) || !Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, ((value - min) / (max - min)) * 100));
}

/**
 * A labelled slider with its value written beside the label. The label always shows the
 * value held, even one past the slider's own range: the slider then rests at its end and the
 * value is only changed when the user moves it. A drag previews its values and commits the one
 * it ends on; the slider's "change" event marks that end (release, or a keyboard step).
 */
export function RangeField({ label, min, max, value, unit, onPreview, onCommit }: RangeFieldProps) {
  const id = useId();
  const input = useRef<HTMLInputElement>(null);
  const commit = useRef(onCommit);
  useEffect(() => {
    commit.current = onCommit;
  }, [onCommit]);
  useEffect(() => {
    const element = input.current;
    if (element === null) return undefined;
    const onSettled = () => commit.current(Number(element.value));
    element.addEventListener("change", onSettled);
    return () => element.removeEventListener("change", onSettled);
  }, []);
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
        ref={input}
        id={id}
        className="qf-range"
        type="range"
        min={min}
        max={max}
        step={1}
        value={value}
        style={fill}
        onChange={(event) => onPreview(Number(event.currentTarget.value))}
      />
    </div>
  );
}
