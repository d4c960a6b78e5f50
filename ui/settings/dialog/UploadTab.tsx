import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { settingsLocks } from "../localOnlyLocks";
import { RemoteTargetSection } from "./RemoteTargetSection";
import { S3Section } from "./S3Section";
import { SettingsSection } from "./SettingsSection";
import { SettingsToggle } from "./SettingsToggle";
import { useSettingsRecord } from "./useSettingsRecord";

/** Upload switches and the two custom targets; in local-only mode the switches are locked. */
export function UploadTab({ store }: { readonly store: EditorStoreApi }) {
  const { settings, update } = useSettingsRecord(store);
  const locked = settingsLocks(settings).uploadTogglesLocked;
  return (
    <>
      <SettingsSection title={formatUserMessage("settings.upload_menu")}>
        <SettingsToggle
          label={formatUserMessage("settings.enable_image_upload")}
          checked={settings.uploadEnabled}
          disabled={locked}
          onChange={(on) => void update({ uploadEnabled: on })}
          hint={formatUserMessage(locked ? "settings.uploadLockedLocalOnly" : "settings.uploadMenuHint")}
        />
      </SettingsSection>
      <S3Section store={store} locked={locked} />
      <RemoteTargetSection store={store} locked={locked} />
    </>
  );
}
