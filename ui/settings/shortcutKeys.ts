/** Turning one key press into a shortcut text while the shortcut recorder listens. */

/** The parts of a keyboard event the recorder looks at. */
export interface RecordedKeyPress {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly altKey: boolean;
  readonly shiftKey: boolean;
}

export type RecorderOutcome =
  | { readonly kind: "cancel" }
  | { readonly kind: "keepListening" }
  | { readonly kind: "shortcut"; readonly shortcut: string };

const MODIFIER_KEYS = new Set(["Control", "Shift", "Alt", "Meta", "OS"]);
const FUNCTION_KEY = /^F\d{1,2}$/i;

function keyName(key: string): string {
  if (key === " " || key === "Spacebar") return "Space";
  if (key.length === 1) return key.toUpperCase();
  if (FUNCTION_KEY.test(key)) return key.toUpperCase();
  // "PrintScreen", "ArrowLeft", "Enter" and the other named keys keep their names.
  return key;
}

/** What a key press means to a recording recorder: cancel, wait for a real key, or a shortcut. */
export function recorderOutcome(press: RecordedKeyPress): RecorderOutcome {
  if (press.key === "Escape") return { kind: "cancel" };
  if (MODIFIER_KEYS.has(press.key)) return { kind: "keepListening" };
  const parts: string[] = [];
  if (press.ctrlKey || press.metaKey) parts.push("CommandOrControl");
  if (press.altKey) parts.push("Alt");
  if (press.shiftKey) parts.push("Shift");
  parts.push(keyName(press.key));
  return { kind: "shortcut", shortcut: parts.join("+") };
}
