import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { REDACTION_MODES, type RedactionMode } from "../settingsModel";
import { SettingsChoice } from "./SettingsChoice";
import { SettingsSection } from "./SettingsSection";
import { SettingsToggle } from "./SettingsToggle";
import { useSettingsRecord } from "./useSettingsRecord";

const REDACTION_LABELS: Readonly<Record<RedactionMode, string>> = {
  blur: "settings.redactionBlur",
  blackout: "settings.redactionBlack",
  noise: "settings.cryptographic_noise",
};

/** Text recognition after each capture, and the style of the redactions it places. */
export function OcrSection({ store }: { readonly store: EditorStoreApi }) {
  const { settings, update } = useSettingsRecord(store);
  return (
    <SettingsSection title={formatUserMessage("settings.sectionOcr")}>
      <SettingsToggle
        label={formatUserMessage("settings.run_ocr_after_screenshot")}
        checked={settings.autoOcrAfterCapture}
        onChange={(on) => void update({ autoOcrAfterCapture: on })}
        hint={formatUserMessage("settings.after_a_capture_scan_the_image_for_sensitive_dat")}
      />
      {settings.autoOcrAfterCapture && (
        <SettingsChoice
          label={formatUserMessage("settings.auto_redaction_style")}
          value={settings.autoOcrRedactionMode}
          options={REDACTION_MODES.map((mode) => ({ value: mode, label: formatUserMessage(REDACTION_LABELS[mode]) }))}
          onChange={(mode) => void update({ autoOcrRedactionMode: mode })}
          hint={formatUserMessage("settings.applies_only_to_automatic_ocr_after_capture_manu")}
        />
      )}
    </SettingsSection>
  );
}
