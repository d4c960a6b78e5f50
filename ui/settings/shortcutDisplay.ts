/** How a stored shortcut text reads on screen. */

import { CONTROL_SHIFT_S_HOTKEY, DEFAULT_CAPTURE_HOTKEY, PRINT_SCREEN_HOTKEY, SUPER_SHIFT_S_HOTKEY } from "./settingsModel";

const ONBOARDING_NAMES: Readonly<Record<string, string>> = {
  [PRINT_SCREEN_HOTKEY]: "Print Screen",
  [DEFAULT_CAPTURE_HOTKEY]: "Ctrl/⌘+Shift+4",
  [CONTROL_SHIFT_S_HOTKEY]: "Ctrl+Shift+S",
  "CommandOrControl+Shift+S": "Ctrl+Shift+S",
  [SUPER_SHIFT_S_HOTKEY]: "Win+Shift+S",
};

/** The shortcut as the welcome screen names it: "Ctrl/⌘+Shift+4", "Print Screen", "Alt + F9". */
export function onboardingShortcutText(shortcut: string): string {
  const known = ONBOARDING_NAMES[shortcut];
  if (known !== undefined) return known;
  return shortcut.replaceAll("CommandOrControl", "Ctrl/⌘").replaceAll("Super", "Win").replaceAll("+", " + ");
}

/** The shortcut on the recorder button: "CommandOrControl+Shift+4" reads "Ctrl + Shift + 4". */
export function recorderShortcutText(shortcut: string): string {
  return shortcut
    .replace(/CommandOrControl/gi, "Ctrl")
    .replace(/Control/gi, "Ctrl")
    .replace(/Meta/gi, "Super")
    .replaceAll("+", " + ");
}
