export { applyUiLanguagePreference, i18n, i18nResources, initI18n } from "./catalogue";
export { formatUserMessage, translateMessage } from "./translate";
export { EN_MESSAGES, type CatalogueKey } from "./en";
export {
  FALLBACK_UI_LANGUAGE,
  isUiLanguagePreference,
  normalizeLanguageTag,
  readSystemLanguages,
  resolveUiLanguage,
  SUPPORTED_UI_LANGUAGES,
  type UiLanguage,
} from "./languages";
