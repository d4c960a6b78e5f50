/** What a key press in the overlay does. */
export type OverlayKeyAction = "cancel" | "full-screen" | "ignore";

export interface OverlayKeyPress {
  readonly key: string;
  readonly isComposing: boolean;
  /** Whether the element with keyboard focus is a button (it activates itself on Enter). */
  readonly focusOnButton: boolean;
}

/**
 * Escape always cancels, even before the image is in. Enter takes the full screen, except
 * while an input method is composing text or when a button has the focus.
 */
export function overlayKeyAction(press: OverlayKeyPress): OverlayKeyAction {
  if (press.key === "Escape") return "cancel";
  if (press.key === "Enter" && !press.isComposing && !press.focusOnButton) return "full-screen";
  return "ignore";
}
