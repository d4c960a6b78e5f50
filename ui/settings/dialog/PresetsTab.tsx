import { useStore } from "zustand";
import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { SettingsHint } from "./SettingsHint";
import { SettingsSection } from "./SettingsSection";

/** The user's saved frame presets, each with a delete button; built-in presets are not listed. */
export function PresetsTab({ store }: { readonly store: EditorStoreApi }) {
  const presets = useStore(store, (state) => state.presets);
  const activeId = useStore(store, (state) => state.activePresetId);
  return (
    <SettingsSection title={formatUserMessage("settings.saved_presets")}>
      {presets.length === 0 ? (
        <p className="settingsEmpty">{formatUserMessage("settings.no_custom_presets_yet_save_one_from_the_editor_s")}</p>
      ) : (
        <ul className="settingsPresetList">
          {presets.map((preset) => {
            const active = preset.id === activeId;
            return (
              <li key={preset.id} className={active ? "settingsPresetRow settingsPresetRowActive" : "settingsPresetRow"}>
                <span className="settingsPresetText">
                  <strong>{preset.name}</strong>
                  <span>{formatUserMessage(active ? "settings.presetCurrentlySelected" : "settings.presetCustom")}</span>
                </span>
                <button
                  type="button"
                  className="qf-button settingsButton"
                  aria-label={`${formatUserMessage("common.delete")} ${preset.name}`}
                  onClick={() => store.getState().deletePreset(preset.id)}
                >
                  {formatUserMessage("common.delete")}
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <SettingsHint>{formatUserMessage("settings.built_in_presets_are_always_available_in_the_edi")}</SettingsHint>
    </SettingsSection>
  );
}
