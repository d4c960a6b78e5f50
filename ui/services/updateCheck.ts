import { isDesktopShell } from "./bridge";
import { fail, ok, type Result } from "./result";

/** A newer version offered by the update service. */
export interface AvailableUpdate {
  readonly version: string;
  readonly notes?: string;
}

/**
 * Asks for a newer version: nothing outside the desktop shell. This build carries no updater,
 * so inside the shell the answer says so plainly instead of claiming the program is current.
 */
export function checkForUpdate(): Promise<Result<AvailableUpdate | null>> {
  if (!isDesktopShell()) return Promise.resolve(ok(null));
  return Promise.resolve(fail("settings.noUpdaterInThisBuild"));
}
