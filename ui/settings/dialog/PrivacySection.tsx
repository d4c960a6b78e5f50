import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { SettingsSection } from "./SettingsSection";
import { SettingsToggle } from "./SettingsToggle";
import { useSettingsRecord } from "./useSettingsRecord";

/** Local-only mode and the clipboard clearing. */
export function PrivacySection({ store }: { readonly store: EditorStoreApi }) {
  const { settings, update } = useSettingsRecord(store);
  return (
    <SettingsSection title={formatUserMessage("settings.sectionPrivacy")}>
      <SettingsToggle
        label={formatUserMessage("settings.local_only_no_network")}
        checked={settings.localOnlyMode}
        onChange={(on) => void update({ localOnlyMode: on })}
        hint={formatUserMessage("settings.turns_off_network_traffic_from_quillframe_no_ima")}
      />
      <SettingsToggle
        label={formatUserMessage("settings.clear_screenshot_from_clipboard_after_60s")}
        checked={settings.ephemeralClipboard}
        onChange={(on) => void update({ ephemeralClipboard: on })}
        hint={formatUserMessage("settings.after_copy_clears_the_clipboard_only_if_it_still")}
      />
    </SettingsSection>
  );
}
