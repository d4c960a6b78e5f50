import { useStore } from "zustand";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import { OptionButton } from "./OptionButton";
import { COLOR_SWATCHES, STROKE_WIDTH_OPTIONS } from "./toolOptions";
import { strokePreviewHeight } from "./toolbarState";

const sameColour = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/** The drawing colours; the active one is marked. */
export function ColorSwatches({ store }: { store: EditorStoreApi }) {
  const activeColor = useStore(store, (state) => state.activeColor);
  return (
    <div className="qf-option-group qf-swatch-group">
      {COLOR_SWATCHES.map(({ value: color, label }) => (
        <OptionButton
          key={color}
          label={`Color: ${label}`}
          className="qf-swatch"
          style={{ backgroundColor: color }}
          pressed={sameColour(color, activeColor)}
          onPress={() => store.getState().setActiveColor(color)}
        />
      ))}
    </div>
  );
}

/** The stroke widths, each previewed as a bar in the active colour; the active width is marked. */
export function StrokeWidths({ store }: { store: EditorStoreApi }) {
  const activeColor = useStore(store, (state) => state.activeColor);
  const activeWidth = useStore(store, (state) => state.activeStrokeWidth);
  return (
    <div className="qf-option-group">
      {STROKE_WIDTH_OPTIONS.map(({ value: width, label }) => (
        <OptionButton
          key={width}
          label={`Thickness: ${label}`}
          className="qf-option-button qf-width-button"
          pressed={activeWidth === width}
          onPress={() => store.getState().setActiveStrokeWidth(width)}
        >
          <span className="qf-width-bar" aria-hidden="true" style={{ height: `${strokePreviewHeight(width)}px`, backgroundColor: activeColor }} />
        </OptionButton>
      ))}
    </div>
  );
}
