import { useStore } from "zustand";
import { formatUserMessage } from "../../../i18n";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import { zoomLabel } from "../../store/zoomActions";
import "./zoom.css";

/**
 * The zoom panel at the bottom right of the canvas area, while an image is loaded: zoom out,
 * the percentage (which resets to 100 %), zoom in. Zoom scales the view only.
 */
export function ZoomControls({ store }: { store: EditorStoreApi }) {
  const hasImage = useStore(store, (state) => state.imageDataUrl !== null);
  const zoom = useStore(store, (state) => state.viewZoom);
  if (!hasImage) return null;
  const zoomOut = formatUserMessage("zoom.zoom_out");
  const zoomIn = formatUserMessage("zoom.zoom_in");
  return (
    <div className="qf-zoom-controls" role="group">
      <button type="button" className="qf-zoom-button" title={zoomOut} aria-label={zoomOut} onClick={() => store.getState().zoomOut()}>
        −
      </button>
      <button
        type="button"
        className="qf-zoom-button qf-zoom-level"
        title={formatUserMessage("zoom.reset_to_100")}
        aria-label={formatUserMessage("zoom.reset_zoom_to_100")}
        onClick={() => store.getState().zoomReset()}
      >
        {zoomLabel(zoom)}
      </button>
      <button type="button" className="qf-zoom-button" title={zoomIn} aria-label={zoomIn} onClick={() => store.getState().zoomIn()}>
        +
      </button>
    </div>
  );
}
