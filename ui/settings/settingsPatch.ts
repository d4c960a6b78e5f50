import { isPlainObject } from "./fieldChecks";
import type { AppSettings, SettingsPatch } from "./settingsModel";

function overlay(base: object, patch: object): Record<string, unknown> {
  const merged: Record<string, unknown> = { ...base };
  for (const [key, value] of Object.entries(patch)) {
    // An explicit undefined in a patch means "no change", not "back to the default".
    if (value !== undefined) merged[key] = value;
  }
  return merged;
}

/**
 * The current record with the patch laid over it. A nested upload target in the patch is laid
 * over the current one, so a patch can change a single nested field. The result is unchecked.
 */
export function mergeSettingsPatch(current: AppSettings, patch: SettingsPatch): Record<string, unknown> {
  const merged = overlay(current, patch);
  if (isPlainObject(patch.customSftp)) merged.customSftp = overlay(current.customSftp, patch.customSftp);
  if (isPlainObject(patch.customS3)) merged.customS3 = overlay(current.customS3, patch.customS3);
  return merged;
}
