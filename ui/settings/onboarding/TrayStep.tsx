import { formatUserMessage } from "../../i18n";
import { SettingsHint } from "../dialog/SettingsHint";

/** Where Quillframe goes when its window is closed. */
export function TrayStep() {
  const t = formatUserMessage;
  return (
    <>
      <h3 className="onboardingStepTitle">{t("onboarding.system_tray")}</h3>
      <p className="onboardingText">{t("onboarding.when_you_close_or_minimize_the_window_quillframe")}</p>
      <ul className="onboardingList">
        <li>{t("onboarding.left_click_the_tray_icon_to_show_the_main_window")}</li>
        <li>{t("onboarding.use_the_tray_menu_for_capture_delayed_capture_or")}</li>
      </ul>
      <SettingsHint>{t("onboarding.look_for_the_quillframe_icon_near_your_clock_or")}</SettingsHint>
    </>
  );
}
