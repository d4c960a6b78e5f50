import { fail, ok, type Result } from "../services/result";
import type { Invoke } from "../services/commands";
import { pageChannel } from "../services/coreChannel";

export interface AutostartShell {
  isAvailable(): boolean;
  invoke: Invoke;
}

const desktopShell: AutostartShell = { isAvailable: pageChannel.isDesktopShell, invoke: pageChannel.invoke };

function messageOf(error: unknown, fallback: string): string {
  if (typeof error === "string" && error !== "") return error;
  if (error instanceof Error && error.message !== "") return error.message;
  return fallback;
}

/** Start at login through the shell's autostart service (an autostart desktop entry on Linux). */
export function createAutostartService(shell: AutostartShell = desktopShell) {
  return {
    isAvailable: (): boolean => shell.isAvailable(),

    async getStatus(): Promise<Result<boolean>> {
      if (!shell.isAvailable()) return ok(false);
      try {
        return ok((await shell.invoke("plugin:autostart|is_enabled")) === true);
      } catch (error) {
        return fail(messageOf(error, "Failed to read autostart status"));
      }
    },

    async setEnabled(enabled: boolean): Promise<Result<boolean>> {
      if (!shell.isAvailable()) return fail("errors.autostart_is_only_available_in_the_desktop_app");
      try {
        await shell.invoke(enabled ? "plugin:autostart|enable" : "plugin:autostart|disable");
        return ok(enabled);
      } catch (error) {
        return fail(messageOf(error, "Failed to update autostart"));
      }
    },
  };
}

export const autostartService = createAutostartService();
