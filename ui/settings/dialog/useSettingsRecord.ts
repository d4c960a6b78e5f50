import { useCallback } from "react";
import { useStore } from "zustand";
import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import type { AppSettings, SettingsPatch } from "../settingsModel";

/** The current settings record and the one way to change it: a validated, stored patch. */
export function useSettingsRecord(store: EditorStoreApi): {
  settings: AppSettings;
  update: (patch: SettingsPatch) => Promise<void>;
} {
  const settings = useStore(store, (state) => state.settings);
  const update = useCallback((patch: SettingsPatch) => store.getState().updateSettings(patch), [store]);
  return { settings, update };
}
