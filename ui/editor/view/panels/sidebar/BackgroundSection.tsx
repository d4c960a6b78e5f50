import { Check, Pipette } from "lucide-react";
import { useId } from "react";
import { useStore } from "zustand";
import { formatUserMessage } from "../../../../i18n";
import { BACKGROUND_CUSTOM } from "../../../model/frameStyle";
import type { EditorStoreApi } from "../../../store/editorStoreTypes";
import { SidebarSection } from "../controls/SidebarSection";
import { BACKGROUND_SWATCH_IDS, customPickerValue, customSwatchValue, swatchPreview } from "./backgroundSwatches";

/** Round swatches for every background, and the colour picker while "custom" is chosen. */
export function BackgroundSection({ store }: { store: EditorStoreApi }) {
  const style = useStore(store, (state) => state.frameStyle);
  const pickerId = useId();
  const choose = (id: string) => {
    const actions = store.getState();
    if (id === BACKGROUND_CUSTOM) actions.setBackground(id, customSwatchValue(actions.frameStyle));
    else actions.setBackground(id);
  };

  return (
    <SidebarSection title="Background">
      <div className="qf-swatch-grid">
        {BACKGROUND_SWATCH_IDS.map((id) => {
          const active = style.backgroundId === id;
          return (
            <button
              key={id}
              type="button"
              className="qf-swatch"
              data-background={id}
              title={id}
              aria-label={id}
              aria-pressed={active}
              style={{ background: swatchPreview(id, style) }}
              onClick={() => choose(id)}
            >
              {active && <Check className="qf-swatch-check" size={14} strokeWidth={3} aria-hidden="true" />}
              {id === BACKGROUND_CUSTOM && !active && <Pipette className="qf-swatch-check" size={13} aria-hidden="true" />}
            </button>
          );
        })}
      </div>
      {style.backgroundId === BACKGROUND_CUSTOM && (
        <div className="qf-colour-field">
          <label htmlFor={pickerId}>{formatUserMessage("sidebar.right.custom_color")}</label>
          <input
            id={pickerId}
            className="qf-colour-input"
            type="color"
            value={customPickerValue(style)}
            onChange={(event) => store.getState().setBackground(BACKGROUND_CUSTOM, event.currentTarget.value)}
          />
        </div>
      )}
    </SidebarSection>
  );
}
