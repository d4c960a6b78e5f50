/** The capture shortcut: what may be stored, the desktop key-binding form, and what gets registered. */

import { fail, ok, type Result } from "../services/result";
import {
  CONTROL_SHIFT_S_HOTKEY,
  DEFAULT_CAPTURE_HOTKEY,
  MAX_CAPTURE_HOTKEY_LENGTH,
  PRINT_SCREEN_HOTKEY,
  SUPER_SHIFT_S_HOTKEY,
  type AppSettings,
} from "./settingsModel";

const SHORTCUT_PART = /^[A-Za-z0-9]+$/;

/** The text to store for a typed shortcut: trimmed, the default when blank. */
export function normalizeCaptureHotkey(text: string): Result<string> {
  const trimmed = text.trim();
  if (trimmed === "") return ok(DEFAULT_CAPTURE_HOTKEY);
  if (trimmed.length > MAX_CAPTURE_HOTKEY_LENGTH) return fail("captureHotkey is too long");
  // Letter case is kept and modifier names are not checked: the shortcut service judges those.
  const valid = trimmed.split("+").every((part) => SHORTCUT_PART.test(part));
  return valid ? ok(trimmed) : fail("Choose a valid keyboard shortcut.");
}

const GNOME_MODIFIERS: Readonly<Record<string, string>> = {
  commandorcontrol: "<Primary>",
  cmdorctrl: "<Primary>",
  control: "<Control>",
  ctrl: "<Control>",
  command: "<Super>",
  cmd: "<Super>",
  super: "<Super>",
  meta: "<Super>",
  alt: "<Alt>",
  option: "<Alt>",
  shift: "<Shift>",
};

function gnomeModifier(part: string): string {
  return GNOME_MODIFIERS[part.toLowerCase()] ?? `<${part}>`;
}

/** "CommandOrControl+Shift+4" → "<Primary><Shift>4", the syntax of GNOME's custom key bindings. */
export function toGnomeAccelerator(shortcut: string): string {
  const parts = shortcut.split("+").filter((part) => part !== "");
  const key = parts.at(-1);
  if (key === undefined) return "";
  // GNOME binds the bare Print key; modifiers in front of it are not kept.
  if (key === "PrintScreen" || key === "Print") return "Print";
  const modifiers = parts.slice(0, -1).map(gnomeModifier).join("");
  return modifiers + (key.length === 1 ? key.toLowerCase() : key);
}

export interface CaptureHotkeyOptions {
  isWayland?: boolean;
}

const WINDOWS_FIXED_HOTKEYS = [SUPER_SHIFT_S_HOTKEY, PRINT_SCREEN_HOTKEY, CONTROL_SHIFT_S_HOTKEY];

function windowsHotkeys(hotkey: string, overwritePrintScreen: boolean): string[] {
  if (overwritePrintScreen) {
    return WINDOWS_FIXED_HOTKEYS.includes(hotkey) ? [...WINDOWS_FIXED_HOTKEYS] : [hotkey, ...WINDOWS_FIXED_HOTKEYS];
  }
  return hotkey === CONTROL_SHIFT_S_HOTKEY ? [hotkey] : [hotkey, CONTROL_SHIFT_S_HOTKEY];
}

function linuxHotkeys(hotkey: string, overwritePrintScreen: boolean, isWayland: boolean): string[] {
  if (!overwritePrintScreen) return [hotkey];
  if (isWayland) {
    // On Wayland Print Screen reaches us through the desktop integration, not a global shortcut.
    return hotkey === PRINT_SCREEN_HOTKEY ? [] : [hotkey];
  }
  return hotkey === PRINT_SCREEN_HOTKEY ? [hotkey] : [PRINT_SCREEN_HOTKEY, hotkey];
}

/** The shortcut texts to register, the primary one first. */
export function resolveCaptureHotkeys(
  settings: Pick<AppSettings, "captureHotkey" | "overwritePrintScreen">,
  os = "unknown",
  options: CaptureHotkeyOptions = {},
): string[] {
  const hotkey = settings.captureHotkey.trim() || DEFAULT_CAPTURE_HOTKEY;
  if (os.toLowerCase() === "windows") return windowsHotkeys(hotkey, settings.overwritePrintScreen);
  return linuxHotkeys(hotkey, settings.overwritePrintScreen, options.isWayland ?? false);
}
