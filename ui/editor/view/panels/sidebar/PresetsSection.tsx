import { useId, useMemo } from "react";
import { useStore } from "zustand";
import { formatUserMessage } from "../../../../i18n";
import { BUILTIN_PRESETS, getPickerVariant, type StylePreset } from "../../../model/stylePresets";
import type { EditorStoreApi } from "../../../store/editorStoreTypes";
import { Chip } from "../controls/Chip";
import { SidebarSection } from "../controls/SidebarSection";
import { PresetNameField } from "./PresetNameField";

/** Every preset offered: the built-ins in their order, then the user's, newest first. */
export function offeredPresets(userPresets: readonly StylePreset[]): StylePreset[] {
  const newestFirst = [...userPresets].sort((a, b) => b.createdAt - a.createdAt);
  return [...BUILTIN_PRESETS, ...newestFirst];
}

interface PickerProps {
  readonly presets: readonly StylePreset[];
  readonly activeId: string | null;
  readonly onChoose: (id: string) => void;
}

function PresetChips({ presets, activeId, onChoose }: PickerProps) {
  return (
    <div className="qf-preset-chips">
      {presets.map((preset) => (
        <Chip key={preset.id} active={preset.id === activeId} title={preset.name} onClick={() => onChoose(preset.id)}>
          <span className="qf-chip-text">{preset.name}</span>
        </Chip>
      ))}
    </div>
  );
}

function PresetSelect({ presets, activeId, onChoose, labelId }: PickerProps & { labelId: string }) {
  const shown = presets.some((preset) => preset.id === activeId) ? (activeId ?? "") : "";
  return (
    <select
      className="qf-sidebar-select"
      aria-labelledby={labelId}
      value={shown}
      onChange={(event) => {
        const id = event.currentTarget.value;
        if (id !== "") onChoose(id);
      }}
    >
      <option value="">{formatUserMessage("sidebar.right.choose_preset")}</option>
      {presets.map((preset) => (
        <option key={preset.id} value={preset.id}>
          {preset.name}
        </option>
      ))}
    </select>
  );
}

/** The preset picker (chips, or a drop-down once there are many) and the save-current field. */
export function PresetsSection({ store }: { store: EditorStoreApi }) {
  const userPresets = useStore(store, (state) => state.presets);
  const activeId = useStore(store, (state) => state.activePresetId);
  const presets = useMemo(() => offeredPresets(userPresets), [userPresets]);
  const labelId = useId();
  const choose = (id: string) => store.getState().applyPreset(id);
  const title = formatUserMessage("settings.tabPresets");

  return (
    <SidebarSection title={title} headingId={labelId}>
      {getPickerVariant(presets.length) === "buttons" ? (
        <PresetChips presets={presets} activeId={activeId} onChoose={choose} />
      ) : (
        <PresetSelect presets={presets} activeId={activeId} onChoose={choose} labelId={labelId} />
      )}
      <PresetNameField store={store} />
    </SidebarSection>
  );
}
