import { isSupportedUiLanguage, SYSTEM_LANGUAGE_PREFERENCE } from "../i18n/languages";

/** True for "system" and for a supported language code. */
export function isUiLanguagePreference(value: unknown): value is string {
  return typeof value === "string" && (value === SYSTEM_LANGUAGE_PREFERENCE || isSupportedUiLanguage(value));
}
