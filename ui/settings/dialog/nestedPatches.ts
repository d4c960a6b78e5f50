import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import type { CustomS3UploadSettings, CustomSftpUploadSettings } from "../settingsModel";

/**
 * A change to one upload target goes out as the whole target with the changed fields replaced,
 * built on the record as it is when the change is made.
 */
export function updateS3(store: EditorStoreApi, fields: Partial<CustomS3UploadSettings>): Promise<void> {
  const state = store.getState();
  return state.updateSettings({ customS3: { ...state.settings.customS3, ...fields } });
}

export function updateSftp(store: EditorStoreApi, fields: Partial<CustomSftpUploadSettings>): Promise<void> {
  const state = store.getState();
  return state.updateSettings({ customSftp: { ...state.settings.customSftp, ...fields } });
}

export function replaceSftp(store: EditorStoreApi, target: CustomSftpUploadSettings): Promise<void> {
  return store.getState().updateSettings({ customSftp: target });
}
