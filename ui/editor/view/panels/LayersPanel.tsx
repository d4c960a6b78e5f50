import { useStore } from "zustand";
import { formatUserMessage } from "../../../i18n";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import { LayerItem } from "./LayerItem";
import "./layersPanel.css";

/**
 * The layer list, topmost layer first. The header button hides every layer, or shows them all
 * again once every one is hidden.
 */
export function LayersPanel({ store }: { store: EditorStoreApi }) {
  const layers = useStore(store, (state) => state.layers);
  const selectedId = useStore(store, (state) => state.selectedLayerId);
  const allHidden = layers.length > 0 && layers.every((layer) => !layer.visible);
  const title = formatUserMessage("sidebar.layers");
  const topIndex = layers.length - 1;

  return (
    <section className="qf-layers-panel" aria-label={title}>
      <header className="qf-panel-header">
        <h2>{title}</h2>
        {layers.length > 0 && (
          <button
            type="button"
            className="qf-panel-header-button"
            onClick={() => store.getState().setAllLayerVisibility(allHidden)}
          >
            {allHidden ? "Show all" : "Hide all"}
          </button>
        )}
      </header>
      {layers.length === 0 ? (
        <p className="qf-panel-empty">{formatUserMessage("sidebar.left.no_annotation_layers")}</p>
      ) : (
        <ul className="qf-layer-list">
          {layers
            .map((layer, index) => ({ layer, index }))
            .reverse()
            .map(({ layer, index }) => (
              <LayerItem
                key={layer.id}
                store={store}
                layer={layer}
                selected={layer.id === selectedId}
                isTop={index === topIndex}
                isBottom={index === 0}
                index={index}
              />
            ))}
        </ul>
      )}
    </section>
  );
}
