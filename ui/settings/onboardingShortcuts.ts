/** The shortcuts the welcome screen names: the one to press, and the others that also work. */

import { resolveCaptureHotkeys } from "./hotkeys";
import { DEFAULT_CAPTURE_HOTKEY, type AppSettings } from "./settingsModel";
import { onboardingShortcutText } from "./shortcutDisplay";

export interface OnboardingShortcuts {
  readonly primary: string;
  readonly alternatives: readonly string[];
}

/** Display texts of the shortcuts registered for these settings on this session. */
export function onboardingShortcuts(
  settings: Pick<AppSettings, "captureHotkey" | "overwritePrintScreen">,
  session: { readonly os: string; readonly isWayland: boolean } | null,
): OnboardingShortcuts {
  const registered = resolveCaptureHotkeys(settings, session?.os ?? "unknown", { isWayland: session?.isWayland ?? false });
  const [primary = DEFAULT_CAPTURE_HOTKEY, ...others] = registered;
  return { primary: onboardingShortcutText(primary), alternatives: others.map(onboardingShortcutText) };
}
