import type { ButtonHTMLAttributes, ReactNode, Ref } from "react";

/** Size in screen pixels of the icons inside the toolbar's buttons. */
export const ICON_SIZE = 18;

/** A thin upright line between groups of a bar. */
export function ToolbarDivider() {
  return <span className="qf-toolbar-divider" aria-hidden="true" />;
}

export interface ToolButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "title" | "onClick"> {
  /** The accessible label; also the title and tooltip unless those are given. */
  readonly label: string;
  readonly title?: string;
  readonly tooltip?: string;
  readonly icon: ReactNode;
  /** Marks the button of the active tool; left out for plain commands. */
  readonly pressed?: boolean;
  readonly onPress: (keyboard: boolean) => void;
  readonly buttonRef?: Ref<HTMLButtonElement>;
}

/**
 * A square icon button of the floating toolbar. Its tooltip is drawn from `data-tooltip` by
 * the style sheet, on hover and on keyboard focus.
 */
export function ToolButton({ label, title, tooltip, icon, pressed, onPress, buttonRef, className, ...rest }: ToolButtonProps) {
  return (
    <button
      {...rest}
      ref={buttonRef}
      type="button"
      className={className === undefined ? "qf-tool-button" : `qf-tool-button ${className}`}
      data-qf-toolbar-item=""
      aria-label={label}
      title={title ?? label}
      data-tooltip={tooltip ?? label}
      aria-pressed={pressed}
      // A click from Enter or Space carries no pointer detail.
      onClick={(event) => onPress(event.detail === 0)}
    >
      {icon}
    </button>
  );
}
