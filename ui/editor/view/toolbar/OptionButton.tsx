import type { CSSProperties, ReactNode } from "react";

interface OptionButtonProps {
  /** The accessible label, also shown as title and tooltip. */
  readonly label: string;
  readonly className: string;
  /** Marks the option that is in effect. */
  readonly pressed: boolean;
  readonly onPress: () => void;
  readonly style?: CSSProperties;
  readonly children?: ReactNode;
}

/** A button of the tool options bar that sets one option and shows whether it is in effect. */
export function OptionButton({ label, className, pressed, onPress, style, children }: OptionButtonProps) {
  return (
    <button type="button" className={className} style={style} title={label} aria-label={label} data-tooltip={label} aria-pressed={pressed} onClick={onPress}>
      {children}
    </button>
  );
}
