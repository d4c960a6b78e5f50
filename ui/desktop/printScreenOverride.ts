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

export interface PrintScreenSettingsSource {
  current(): PrintScreenSettings;
  /** Calls `listener` after every settings change; returns the unsubscribe function. */
  subscribe(listener: () => void): () => void;
}

/**
 * Applies the override now and again whenever the shortcut or the option changes; runs one at a
 * time, and a change made while one runs is applied once it is done. Returns the clean-up.
 */
export function followPrintScreenOverride(
  source: PrintScreenSettingsSource,
  onFailure: (result: Extract<Result<null>, { ok: false }>) => void,
  override: { apply(settings: PrintScreenSettings): Promise<Result<null>> } = printScreenOverride,
): () => void {
  let applied: string | undefined;
  let running = false;
  let stopped = false;
  const keyOf = (settings: PrintScreenSettings) => JSON.stringify(printOverrideArgs(settings));

  const run = async (): Promise<void> => {
    if (running || stopped) return;
    running = true;
    try {
      while (!stopped && keyOf(source.current()) !== applied) {
        const settings = source.current();
        applied = keyOf(settings);
        const result = await override.apply(settings);
        if (!result.ok) onFailure(result);
      }
    } finally {
      running = false;
    }
  };

  const unsubscribe = source.subscribe(() => void run());
  void run();
  return () => {
    stopped = true;
    unsubscribe();
  };
}
