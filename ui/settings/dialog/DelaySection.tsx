import { formatUserMessage } from "../../i18n";
import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { SettingsHint } from "./SettingsHint";
import { SettingsSection } from "./SettingsSection";
import { useSettingsRecord } from "./useSettingsRecord";

/** The delays the screen offers; any other stored value in range stays valid. */
export const DELAY_CHOICES_MS = [0, 1000, 2000, 3000, 5000, 10000] as const;

const seconds = (ms: number) => formatUserMessage({ key: "settings.delaySecondsShort", params: { seconds: ms / 1000 } });

/** The delay of a delayed capture, as a row of chips. */
export function DelaySection({ store }: { readonly store: EditorStoreApi }) {
  const { settings, update } = useSettingsRecord(store);
  return (
    <SettingsSection
      title={
        <>
          {formatUserMessage("settings.sectionDelay")} <span className="settingsSectionValue">{seconds(settings.delayMs)}</span>
        </>
      }
    >
      <div className="settingsChips" role="group" aria-label={formatUserMessage("settings.sectionDelay")}>
        {DELAY_CHOICES_MS.map((ms) => (
          <button
            key={ms}
            type="button"
            className={ms === settings.delayMs ? "ratioChip ratioChipActive" : "ratioChip"}
            aria-pressed={ms === settings.delayMs}
            onClick={() => void update({ delayMs: ms })}
          >
            {seconds(ms)}
          </button>
        ))}
      </div>
      <SettingsHint>{formatUserMessage("settings.used_by_the_delay_capture_button")}</SettingsHint>
    </SettingsSection>
  );
}
