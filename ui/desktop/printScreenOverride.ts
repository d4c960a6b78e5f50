import type { Invoke } from "../services/commands";
import { pageChannel } from "../services/coreChannel";
import { decodeCoreError } from "../services/coreErrors";
import { failWith, ok, type Result } from "../services/result";
import { toGnomeAccelerator } from "../settings/hotkeys";
import type { AppSettings } from "../settings/settingsModel";

export type PrintScreenSettings = Pick<AppSettings, "captureHotkey" | "overwritePrintScreen">;

export interface PrintScreenOverrideShell {
  isAvailable(): boolean;
  invoke: Invoke;
}

const desktopShell: PrintScreenOverrideShell = { isAvailable: pageChannel.isDesktopShell, invoke: pageChannel.invoke };

const FALLBACK_ERROR = "Could not set the capture shortcut. Use the Capture button instead.";

/** The arguments of `set_linux_print_override` for the current settings. */
export function printOverrideArgs(settings: PrintScreenSettings): { enabled: boolean; customBinding: string | null } {
  const binding = toGnomeAccelerator(settings.captureHotkey.trim());
  return { enabled: settings.overwritePrintScreen, customBinding: binding === "" ? null : binding };
}

/**
 * "Override Print Screen" on Linux: the core takes Print (and the capture shortcut) over from
 * GNOME Shell on GNOME Wayland, falls back to the desktop portal elsewhere on Wayland, and gives
 * the keys back when the option is off. Outside the desktop shell there is nothing to change.
 */
export function createPrintScreenOverride(shell: PrintScreenOverrideShell = desktopShell) {
  return {
    async apply(settings: PrintScreenSettings): Promise<Result<null>> {
      if (!shell.isAvailable()) return ok(null);
      try {
        await shell.invoke("set_linux_print_override", printOverrideArgs(settings));
        return ok(null);
      } catch (error) {
        return failWith(decodeCoreError(error, FALLBACK_ERROR));
      }
    },
  };
}

export const printScreenOverride = createPrintScreenOverride();
