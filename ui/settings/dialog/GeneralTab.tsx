import { useStore } from "zustand";
import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { resolveFilenamePattern } from "../../output/exportFilename";
import { DEFAULT_EXPORT_FILENAME_PATTERN, REDACTION_MODES, type RedactionMode } from "../settingsModel";
import { CaptureSection } from "./CaptureSection";
import { DelaySection } from "./DelaySection";
import { SettingsChoice } from "./SettingsChoice";
import { SettingsSection } from "./SettingsSection";
import { SettingsTextField } from "./SettingsTextField";
import { SettingsToggle } from "./SettingsToggle";
import { UpdatesSection } from "./UpdatesSection";
import { useSettingsRecord } from "./useSettingsRecord";

interface GeneralTabProps {
  readonly store: EditorStoreApi;
  readonly open: boolean;
  readonly onRecordingChange: (recording: boolean) => void;
}

const REDACTION_LABELS: Readonly<Record<RedactionMode, string>> = {
  blur: "settings.redactionBlur",
  blackout: "settings.redactionBlack",
  noise: "settings.cryptographic_noise",
};

const FILENAME_TOKENS = ["{timestamp}", "{date}", "{time}", "{app}"];

function PrivacySection({ store }: { readonly store: EditorStoreApi }) {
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

function LanguageSection({ store }: { readonly store: EditorStoreApi }) {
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

function StartupSection({ store }: { readonly store: EditorStoreApi }) {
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

function OcrSection({ store }: { readonly store: EditorStoreApi }) {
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

function ExportFilenameSection({ store }: { readonly store: EditorStoreApi }) {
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

/** Privacy, capture, language, start-up, delay, OCR, the export file name and updates. */
export function GeneralTab({ store, open, onRecordingChange }: GeneralTabProps) {
  return (
    <>
      <PrivacySection store={store} />
      <CaptureSection store={store} onRecordingChange={onRecordingChange} />
      <LanguageSection store={store} />
      <StartupSection store={store} />
      <DelaySection store={store} />
      <OcrSection store={store} />
      <ExportFilenameSection store={store} />
      <UpdatesSection open={open} />
    </>
  );
}
