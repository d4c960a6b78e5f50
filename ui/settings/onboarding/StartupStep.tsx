import { useStore } from "zustand";
import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { SettingsHint } from "../dialog/SettingsHint";
import { SettingsToggle } from "../dialog/SettingsToggle";

interface StartupStepProps {
  readonly store: EditorStoreApi;
  readonly autostartAvailable: boolean;
}

/** Start at login, where the desktop shell can offer it. */
export function StartupStep({ store, autostartAvailable }: StartupStepProps) {
  const enabled = useStore(store, (state) => state.autostartEnabled);
  const t = formatUserMessage;
  return (
    <>
      <h3 className="onboardingStepTitle">{t("settings.launch_at_startup")}</h3>
      <p className="onboardingText">{t("onboarding.keep_quillframe_ready_so_a_screenshot_is_always")}</p>
      {autostartAvailable ? (
        <SettingsToggle
          label={t("settings.launch_at_startup")}
          checked={enabled}
          onChange={() => void store.getState().setAutostart(!enabled)}
          hint={t("settings.start_quillframe_automatically_when_you_log_in_t")}
        />
      ) : (
        <SettingsHint>{t("onboarding.autostart_is_only_available_in_the_desktop_app_y")}</SettingsHint>
      )}
    </>
  );
}
