import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { SettingsChoice } from "./SettingsChoice";
import { SettingsSection } from "./SettingsSection";
import { useSettingsRecord } from "./useSettingsRecord";

/** The interface language: the system's, or English. */
export function LanguageSection({ store }: { readonly store: EditorStoreApi }) {
  const { settings, update } = useSettingsRecord(store);
  const title = formatUserMessage("settings.language");
  return (
    <SettingsSection title={title}>
      <SettingsChoice
        accessibleName={title}
        value={settings.uiLanguage}
        options={[
          { value: "system", label: formatUserMessage("settings.languageSystem") },
          { value: "en", label: formatUserMessage("settings.languageEn") },
        ]}
        onChange={(language) => void update({ uiLanguage: language })}
        hint={formatUserMessage("settings.languageHint")}
      />
    </SettingsSection>
  );
}
