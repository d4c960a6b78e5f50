/** Interface languages: the supported list, tag normalisation and resolution of a preference. */

export const SUPPORTED_UI_LANGUAGES = ["en"] as const;
export type UiLanguage = (typeof SUPPORTED_UI_LANGUAGES)[number];
export const FALLBACK_UI_LANGUAGE: UiLanguage = "en";
export const SYSTEM_LANGUAGE_PREFERENCE = "system";

export function isSupportedUiLanguage(code: string): code is UiLanguage {
  return (SUPPORTED_UI_LANGUAGES as readonly string[]).includes(code);
}

/** True for "system" and for a supported language code. */
export function isUiLanguagePreference(value: unknown): value is string {
  return typeof value === "string" && (value === SYSTEM_LANGUAGE_PREFERENCE || isSupportedUiLanguage(value));
}

/** What the web view tells about the user's languages (the shape of `navigator`). */
export interface LanguageSource {
  readonly languages?: readonly string[];
  readonly language?: string;
}

/** The preferred languages, best first; the single preferred language when the list is empty. */
export function readSystemLanguages(source: LanguageSource | undefined = globalThis.navigator): string[] {
  const listed = (source?.languages ?? []).filter((tag) => typeof tag === "string" && tag !== "");
  if (listed.length > 0) return listed;
  const single = source?.language;
  return typeof single === "string" && single !== "" ? [single] : [];
}

/** "en_GB" → "en"; a tag whose language is not supported gives null. */
export function normalizeLanguageTag(tag: string): UiLanguage | null {
  const normalized = tag.trim().toLowerCase().replaceAll("_", "-");
  if (normalized === "") return null;
  if (isSupportedUiLanguage(normalized)) return normalized;
  const base = normalized.split("-")[0] ?? "";
  return isSupportedUiLanguage(base) ? base : null;
}

/** The language to show for a preference ("system" or a language code). */
export function resolveUiLanguage(preference: string, systemLanguages: readonly string[]): UiLanguage {
  if (preference !== SYSTEM_LANGUAGE_PREFERENCE) {
    return isSupportedUiLanguage(preference) ? preference : FALLBACK_UI_LANGUAGE;
  }
  for (const tag of systemLanguages) {
    const supported = normalizeLanguageTag(tag);
    if (supported !== null) return supported;
  }
  return FALLBACK_UI_LANGUAGE;
}
