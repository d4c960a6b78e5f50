import { normalizeLocalOllamaUrl } from "./aiUrls";
import type { AppSettings } from "./settingsModel";

/**
 * In local-only mode nothing leaves the machine: uploads are off and AI can only be a local
 * Ollama server. Every record passes here, so a local-only record never says otherwise.
 */
export function applyLocalOnlyRule(settings: AppSettings): AppSettings {
  if (!settings.localOnlyMode) return settings;
  return {
    ...settings,
    uploadEnabled: false,
    aiProvider: "ollama",
    aiApiUrl: normalizeLocalOllamaUrl(settings.aiApiUrl),
  };
}
