export * from "./settingsModel";
export { parseSettings } from "./parseSettings";
export { normalizeCaptureHotkey, resolveCaptureHotkeys, toGnomeAccelerator, type CaptureHotkeyOptions } from "./hotkeys";
export { isLoopbackAiUrl, normalizeLocalOllamaUrl } from "./aiUrls";
export { defaultPortForProtocol, shouldCopyCaptureToClipboard, shouldRunOcrAfterCapture } from "./derivedRules";
export { decodeSecretFromStorage } from "./secretCodec";
export { SECRET_FIELD_PATHS, type SecretFieldPath } from "./secretFields";
export { desktopSecretStore, type SecretStore } from "./secretStore";
export { createMemorySettingsStorage, type SettingsStorage } from "./settingsStorage";
export {
  createSettingsService,
  settingsService,
  takeSecretStoreNotice,
  type SettingsService,
  type SettingsServiceOptions,
} from "./settingsService";
