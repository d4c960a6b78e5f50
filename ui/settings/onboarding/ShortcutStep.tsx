import { useStore } from "zustand";
import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { SettingsToggle } from "../dialog/SettingsToggle";
import { onboardingShortcuts } from "../onboardingShortcuts";

/** The shortcut to press on this session, and whether Print Screen opens Quillframe. */
export function ShortcutStep({ store }: { readonly store: EditorStoreApi }) {
  const settings = useStore(store, (state) => state.settings);
  const session = useStore(store, (state) => state.captureEnvironment);
  const { primary, alternatives } = onboardingShortcuts(settings, session);
  const t = formatUserMessage;
  return (
    <>
      <h3 className="onboardingStepTitle">{t("onboarding.capture_shortcut")}</h3>
      <p className="onboardingText">
        {t("onboarding.livesInBackgroundPress")} <strong>{primary}</strong>
        {alternatives.length > 0 && <> {t({ key: "onboarding.alsoShortcuts", params: { shortcuts: alternatives.join(" / ") } })}</>}{" "}
        {t("onboarding.toTakeScreenshot")}
      </p>
      <SettingsToggle
        label={t("settings.override_print_screen")}
        checked={settings.overwritePrintScreen}
        onChange={(on) => void store.getState().updateSettings({ overwritePrintScreen: on })}
        hint={t(settings.overwritePrintScreen ? "onboarding.printScreenHintOn" : "onboarding.printScreenHintOff")}
      />
    </>
  );
}
