import { useStore } from "zustand";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import { COLOR_SWATCHES, STROKE_WIDTH_OPTIONS } from "./toolOptions";
import { strokePreviewHeight } from "./toolbarState";

const sameColour = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/** The drawing colours; the active one is marked. */
export function ColorSwatches({ store }: { store: EditorStoreApi }) {
  const activeColor = useStore(store, (state) => state.activeColor);
  return (
    <div className="qf-option-group qf-swatch-group">
      {COLOR_SWATCHES.map(({ color, label }) => {
        const text = `Color: ${label}`;
        return (
          <button
            key={color}
            type="button"
            className="qf-swatch"
            style={{ backgroundColor: color }}
            title={text}
            aria-label={text}
            data-tooltip={text}
            aria-pressed={sameColour(color, activeColor)}
            onClick={() => store.getState().setActiveColor(color)}
          />
        );
      })}
    </div>
  );
}

/** The stroke widths, each previewed as a bar in the active colour; the active width is marked. */
export function StrokeWidths({ store }: { store: EditorStoreApi }) {
  const activeColor = useStore(store, (state) => state.activeColor);
  const activeWidth = useStore(store, (state) => state.activeStrokeWidth);
  return (
    <div className="qf-option-group">
      {STROKE_WIDTH_OPTIONS.map(({ width, label }) => {
        const text = `Thickness: ${label}`;
        return (
          <button
            key={width}
            type="button"
            className="qf-option-button qf-width-button"
            title={text}
            aria-label={text}
            data-tooltip={text}
            aria-pressed={activeWidth === width}
            onClick={() => store.getState().setActiveStrokeWidth(width)}
          >
            <span className="qf-width-bar" aria-hidden="true" style={{ height: `${strokePreviewHeight(width)}px`, backgroundColor: activeColor }} />
          </button>
        );
      })}
    </div>
  );
}
