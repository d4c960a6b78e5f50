/** The output command a key chord of the action bar asks for. */
export type OutputCommand = "copy" | "save" | "print";

export interface ChordPress {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly shiftKey: boolean;
}

/**
 * Ctrl or Cmd with C (without Shift) copies, with S saves, with P prints; letters in any case.
 * Ctrl+Shift+C is not Copy, and in a text field C copies the field's text instead.
 */
export function outputCommandFor(press: ChordPress, inTextField = false): OutputCommand | null {
  if (!press.ctrlKey && !press.metaKey) return null;
  const key = press.key.toLowerCase();
  if (key === "c") return press.shiftKey || inTextField ? null : "copy";
  if (key === "s") return "save";
  if (key === "p") return "print";
  return null;
}
