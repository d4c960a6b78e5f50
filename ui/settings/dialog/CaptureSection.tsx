import { useId } from "react";
import { useStore } from "zustand";
import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { SettingsHint } from "./SettingsHint";
import { SettingsSection } from "./SettingsSection";
import { SettingsToggle } from "./SettingsToggle";
import { ShortcutRecorder } from "./ShortcutRecorder";
import { useSettingsRecord } from "./useSettingsRecord";

interface CaptureSectionProps {
  readonly store: EditorStoreApi;
  readonly onRecordingChange: (recording: boolean) => void;
}

const onOff = (on: boolean, whenOn: string, whenOff: string) => formatUserMessage(on ? whenOn : whenOff);

/** Print Screen, the desktop's screenshot window, showing the editor, the shortcut and the clipboard. */
export function CaptureSection({ store, onRecordingChange }: CaptureSectionProps) {
  const { settings, update } = useSettingsRecord(store);
  const shortcutUnavailable = useStore(store, (state) => state.globalHotkeyUnavailable);
  const shortcutLabelId = useId();
  const shortcutHintId = useId();
  return (
    <SettingsSection title={formatUserMessage("settings.sectionCapture")}>
      <SettingsToggle
        label={formatUserMessage("settings.override_print_screen")}
        checked={settings.overwritePrintScreen}
        onChange={(on) => void update({ overwritePrintScreen: on })}
        hint={onOff(settings.overwritePrintScreen, "settings.printScreenOpensQuillframe", "settings.printScreenStaysWithSystem")}
      />
      <SettingsToggle
        label={formatUserMessage("settings.overrideSystemScreenshotWindow")}
        checked={settings.overrideSystemScreenshotUi}
        onChange={(on) => void update({ overrideSystemScreenshotUi: on })}
        hint={onOff(settings.overrideSystemScreenshotUi, "settings.overrideSystemWindowOn", "settings.overrideSystemWindowOff")}
      />
      <SettingsToggle
        label={formatUserMessage("settings.showAppAfterScreenshot")}
        checked={settings.showAppAfterCapture}
        onChange={(on) => void update({ showAppAfterCapture: on })}
        hint={onOff(settings.showAppAfterCapture, "settings.showAppAfterCaptureOn", "settings.showAppAfterCaptureOff")}
      />
      <div className="settingsRow">
        <span className="settingsFieldLabel" id={shortcutLabelId}>
          {formatUserMessage("settings.captureShortcut")}
        </span>
        <ShortcutRecorder
          value={settings.captureHotkey}
          onChange={(shortcut) => void update({ captureHotkey: shortcut })}
          onRecordingChange={onRecordingChange}
          labelledBy={shortcutLabelId}
          describedBy={shortcutHintId}
        />
        <SettingsHint id={shortcutHintId}>{formatUserMessage("settings.captureShortcutHint")}</SettingsHint>
      </div>
      <SettingsToggle
        label={formatUserMessage("settings.copy_screenshot_to_clipboard")}
        checked={settings.copyCaptureToClipboard}
        onChange={(on) => void update({ copyCaptureToClipboard: on })}
        hint={formatUserMessage("settings.copyEachCapture")}
      />
      {shortcutUnavailable && <SettingsHint warning>{formatUserMessage("settings.shortcutUnavailable")}</SettingsHint>}
    </SettingsSection>
  );
}
