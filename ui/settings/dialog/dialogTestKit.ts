// The settings screens over a real settings service: validation, the local-only rule and
// persistence are the program's own; only the storage is in memory.
import { createTestKit, type TestKit } from "../../editor/store/editorStoreTestKit";
import { createSettingsService } from "../settingsService";
import { cloneDefaults, type AppSettings } from "../settingsModel";
import { createMemorySettingsStorage, type SettingsStorage } from "../settingsStorage";

export interface SettingsKit extends TestKit {
  readonly settingsStorage: SettingsStorage & { refuse: boolean };
  readonly isStored: () => boolean;
}

export function createSettingsKit(initial: Partial<AppSettings> = {}): SettingsKit {
  const memory = createMemorySettingsStorage();
  const settingsStorage = {
    refuse: false,
    getItem: (key: string) => memory.getItem(key),
    setItem(key: string, value: string) {
      if (settingsStorage.refuse) throw new Error("QuotaExceededError: the storage is full");
      memory.setItem(key, value);
    },
  };
  const service = createSettingsService({ storage: settingsStorage, secretStore: null });
  const kit = createTestKit({ settings: service, initialSettings: { ...cloneDefaults(), ...initial } });
  return { ...kit, settingsStorage, isStored: () => service.hasStoredSettings() };
}

export function storedRecord(kit: SettingsKit): Record<string, unknown> {
  return JSON.parse(kit.settingsStorage.getItem("quillframe.settings") ?? "null") as Record<string, unknown>;
}
