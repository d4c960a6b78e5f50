/** What a key press on the editor window asks the canvas to do. */
export type CanvasKeyAction = "clearSelection" | "deleteSelected" | "undo" | "redo";

export interface KeyPress {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly shiftKey: boolean;
}

/**
 * Escape clears, Delete or Backspace deletes the selected layer, Ctrl/Cmd+Z undoes (with Shift
 * redoes) and Ctrl/Cmd+Y redoes. Letters compare without case. No letter picks a tool.
 */
export function canvasKeyAction(press: KeyPress, hasSelection: boolean): CanvasKeyAction | null {
  const key = press.key.toLowerCase();
  if (key === "escape") return "clearSelection";
  if (key === "delete" || key === "backspace") return hasSelection ? "deleteSelected" : null;
  if (!press.ctrlKey && !press.metaKey) return null;
  if (key === "z") return press.shiftKey ? "redo" : "undo";
  if (key === "y") return "redo";
  return null;
}

/** True when the key goes to a text input or text field, where it edits text instead. */
export function targetsTextEntry(target: EventTarget | null): boolean {
  if (typeof HTMLElement === "undefined" || !(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLInputElement && !["button", "checkbox", "radio", "range", "color", "file", "submit", "reset"].includes(target.type);
}
