/**
 * The settings service of a UI page: defaults, loading and validated updates of the record
 * stored under "quillframe.settings". The credential fields never reach that storage in
 * readable form; they live in the desktop secret store, or in memory for the running page
 * where no secret store answers.
 */

import { failWith, type MessageRecord, type Result } from "../services/result";
import { parseSettings } from "./parseSettings";
import { readSecretField, SECRET_FIELD_PATHS, withoutSecrets } from "./secretFields";
import { fillSecrets } from "./secretLoading";
import { desktopSecretStore, type SecretStore } from "./secretStore";
import { createSecretVault, type SecretVault } from "./secretVault";
import { cloneDefaults, type AppSettings, type SettingsPatch } from "./settingsModel";
import { mergeSettingsPatch } from "./settingsPatch";
import {
  defaultSettingsStorage,
  hasStoredRecord,
  readStoredSettings,
  writeSettingsRecord,
  type SettingsStorage,
} from "./settingsStorage";

export interface SettingsServiceOptions {
  /** Defaults to the web view's local storage, or page-long memory where there is none. */
  storage?: SettingsStorage;
  /** Defaults to the desktop shell's secret store; null means there is none. */
  secretStore?: SecretStore | null;
  /** Defaults to the page-wide vault over `secretStore`. */
  vault?: SecretVault;
}

export interface SettingsService {
  /** A fresh copy of the defaults. */
  defaults(): AppSettings;
  /** Whether a record has been stored (onboarding has been completed); a storage failure reads as false. */
  hasStoredSettings(): boolean;
  /** The stored record with its secrets; the defaults when there is none or it is invalid. Never rejects. */
  load(): Promise<AppSettings>;
  /**
   * The stored record with every secret field empty, without asking the secret store (which may
   * prompt to unlock): enough for the interface language and everything else that needs no credential.
   */
  loadWithoutSecrets(): AppSettings;
  /** Validates current + patch, persists it and keeps its secrets; the new record or the first failure. */
  update(current: AppSettings, patch: SettingsPatch): Promise<Result<AppSettings>>;
  /** Tells once per page that secrets are kept only in memory because no secret store answers. */
  takeSecretStoreNotice(): MessageRecord | null;
}

async function storeChangedSecrets(vault: SecretVault, previous: AppSettings, next: AppSettings): Promise<void> {
  for (const path of SECRET_FIELD_PATHS) {
    const value = readSecretField(next, path);
    if (value !== readSecretField(previous, path)) await vault.write(path, value);
  }
}

export function createSettingsService(options: SettingsServiceOptions = {}): SettingsService {
  let storage: SettingsStorage | undefined = options.storage;
  const resolveStore = (): SecretStore | null =>
    options.secretStore === undefined ? desktopSecretStore() : options.secretStore;
  const vault = options.vault ?? createSecretVault(resolveStore);
  // Resolved on first use so that creating the service at import time touches nothing.
  const settingsStorage = (): SettingsStorage => (storage ??= defaultSettingsStorage());

  return {
    defaults: cloneDefaults,

    hasStoredSettings: () => hasStoredRecord(settingsStorage()),

    async load() {
      try {
        const stored = readStoredSettings(settingsStorage());
        if (stored === null) return cloneDefaults();
        return await fillSecrets(stored, vault, settingsStorage());
      } catch {
        return cloneDefaults();
      }
    },

    loadWithoutSecrets() {
      const stored = readStoredSettings(settingsStorage());
      return stored === null ? cloneDefaults() : withoutSecrets(stored.settings);
    },

    async update(current, patch) {
      const parsed = parseSettings(mergeSettingsPatch(current, patch));
      if (!parsed.ok) return parsed;
      const written = writeSettingsRecord(settingsStorage(), parsed.data);
      if (!written.ok) return failWith(written.error);
      await storeChangedSecrets(vault, current, parsed.data);
      return parsed;
    },

    takeSecretStoreNotice: () => vault.takeNotice(),
  };
}

/** The settings service of this page. */
export const settingsService: SettingsService = createSettingsService();

export function takeSecretStoreNotice(): MessageRecord | null {
  return settingsService.takeSecretStoreNotice();
}
