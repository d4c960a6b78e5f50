/** What one shortcut event means: start a capture or not, and the press cycle afterwards. */
export interface ShortcutDecision {
  readonly handle: boolean;
  readonly nextCycleActive: boolean;
}

/** "PrintScreen" or "Print", or any letter case of "printscreen". */
export function isPrintScreenKey(shortcut: string): boolean {
  return shortcut === "PrintScreen" || shortcut === "Print" || shortcut.toLowerCase() === "printscreen";
}

/**
 * One press starts exactly one capture: the first "Pressed" of a cycle starts it, key repeat
 * inside the cycle is ignored, and "Released" ends the cycle. A Print key whose press never
 * arrived (the desktop kept it) still starts a capture on release.
 */
export function shortcutEventDecision(shortcut: string, state: string, cycleActive: boolean): ShortcutDecision {
  if (state === "Pressed") return { handle: !cycleActive, nextCycleActive: true };
  if (state === "Released") return { handle: !cycleActive && isPrintScreenKey(shortcut), nextCycleActive: false };
  return { handle: false, nextCycleActive: cycleActive };
}
