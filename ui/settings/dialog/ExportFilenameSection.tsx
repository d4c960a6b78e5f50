import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { resolveFilenamePattern } from "../../output/exportFilename";
import { DEFAULT_EXPORT_FILENAME_PATTERN } from "../settingsModel";
import { SettingsSection } from "./SettingsSection";
import { SettingsTextField } from "./SettingsTextField";
import { useSettingsRecord } from "./useSettingsRecord";

const FILENAME_TOKENS = ["{timestamp}", "{date}", "{time}", "{app}"];

/** The export file-name pattern, with its tokens and the name it gives now. */
export function ExportFilenameSection({ store }: { readonly store: EditorStoreApi }) {
  const { settings, update } = useSettingsRecord(store);
  const title = formatUserMessage("settings.export_filename");
  const hint = formatUserMessage({
    key: "settings.exportFilenameHint",
    params: { tokens: FILENAME_TOKENS.join(", "), preview: resolveFilenamePattern(settings.exportFilenamePattern) },
  });
  return (
    <SettingsSection title={title}>
      <SettingsTextField
        accessibleName={title}
        value={settings.exportFilenamePattern}
        placeholder={DEFAULT_EXPORT_FILENAME_PATTERN}
        onChange={(pattern) => update({ exportFilenamePattern: pattern })}
        hint={hint}
      />
    </SettingsSection>
  );
}
