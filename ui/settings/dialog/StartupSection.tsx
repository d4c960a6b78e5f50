import { useStore } from "zustand";
import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { SettingsSection } from "./SettingsSection";
import { SettingsToggle } from "./SettingsToggle";

/** Start at login; the switch shows what the shell last confirmed. */
export function StartupSection({ store }: { readonly store: EditorStoreApi }) {
  const enabled = useStore(store, (state) => state.autostartEnabled);
  return (
    <SettingsSection title={formatUserMessage("settings.sectionStartup")}>
      <SettingsToggle
        label={formatUserMessage("settings.launch_at_startup")}
        checked={enabled}
        onChange={() => void store.getState().setAutostart(!enabled)}
        hint={formatUserMessage("settings.start_quillframe_automatically_when_you_log_in_t")}
      />
    </SettingsSection>
  );
}
