/**
 * The message catalogue instance and its set-up. Keys are flat (a dot is part of the key),
 * texts are plain (no escaping; the interface renders them as text), and a lookup never
 * yields null.
 */

import i18next, { type i18n as I18nInstance } from "i18next";
import { EN_MESSAGES } from "./en";
import { FALLBACK_UI_LANGUAGE, readSystemLanguages, resolveUiLanguage, type UiLanguage } from "./languages";

export const i18nResources = {
  en: { translation: EN_MESSAGES },
} as const;

/** The catalogue of this page; components look texts up through it. */
export const i18n: I18nInstance = i18next.createInstance();

function setUp(language: UiLanguage): Promise<unknown> {
  return i18n.init({
    resources: i18nResources,
    lng: language,
    fallbackLng: FALLBACK_UI_LANGUAGE,
    keySeparator: false,
    nsSeparator: false,
    interpolation: { escapeValue: false },
    returnNull: false,
    returnEmptyString: true,
    // The resources are in the bundle, so set-up finishes before `init` returns.
    initAsync: false,
    showSupportNotice: false,
  });
}

/** Sets the catalogue up in the system language if nothing has done so yet. */
export function ensureI18n(): I18nInstance {
  if (!i18n.isInitialized) void setUp(resolveUiLanguage("system", readSystemLanguages()));
  return i18n;
}

/** Sets the catalogue up in the language of the preference; later calls only switch the language. */
export async function initI18n(
  preference: string,
  systemLanguages: readonly string[] = readSystemLanguages(),
): Promise<I18nInstance> {
  const language = resolveUiLanguage(preference, systemLanguages);
  if (!i18n.isInitialized) await setUp(language);
  else if (i18n.language !== language) await i18n.changeLanguage(language);
  return i18n;
}

/** Switches to the language of the preference (setting up first when needed); the language shown. */
export async function applyUiLanguagePreference(
  preference: string,
  systemLanguages: readonly string[] = readSystemLanguages(),
): Promise<UiLanguage> {
  const language = resolveUiLanguage(preference, systemLanguages);
  await initI18n(preference, systemLanguages);
  return language;
}
