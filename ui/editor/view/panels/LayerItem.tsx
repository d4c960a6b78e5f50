import { ArrowDown, ArrowUp, Eye, EyeOff, Trash2 } from "lucide-react";
import { formatUserMessage } from "../../../i18n";
import type { AnnotationLayer } from "../../model/annotationLayer";
import type { EditorStoreApi } from "../../store/editorStoreTypes";

interface LayerItemProps {
  readonly store: EditorStoreApi;
  readonly layer: AnnotationLayer;
  /** Position in the document's list, 0 being the bottom layer. */
  readonly index: number;
  readonly selected: boolean;
  readonly isTop: boolean;
  readonly isBottom: boolean;
}

const ICON = { size: 13, strokeWidth: 2, "aria-hidden": true } as const;

/** One row of the layer list: the layer's kind and name (pressing selects it) and its buttons. */
export function LayerItem({ store, layer, index, selected, isTop, isBottom }: LayerItemProps) {
  const actions = () => store.getState();
  const classes = ["qf-layer-item", selected ? "qf-layer-selected" : "", layer.visible ? "" : "qf-layer-hidden"];
  const remove = () => {
    actions().selectLayer(layer.id);
    actions().deleteSelected();
  };

  return (
    <li className={classes.filter(Boolean).join(" ")} data-layer-id={layer.id}>
      <button
        type="button"
        className="qf-layer-select"
        aria-pressed={selected}
        onClick={() => actions().selectLayer(layer.id)}
      >
        <span className="qf-layer-type">{layer.type}</span>
        <span className="qf-layer-name">{layer.name}</span>
      </button>
      <div className="qf-layer-actions">
        <button type="button" className="qf-layer-action" data-action="visibility" onClick={() => actions().toggleLayerVisibility(layer.id)}>
          {layer.visible ? <EyeOff {...ICON} /> : <Eye {...ICON} />}
          {layer.visible ? "Hide" : "Show"}
        </button>
        <button
          type="button"
          className="qf-layer-action"
          data-action="up"
          title={formatUserMessage("sidebar.left.move_up")}
          disabled={isTop}
          onClick={() => actions().reorderLayer(layer.id, index + 1)}
        >
          <ArrowUp {...ICON} />
          Up
        </button>
        <button
          type="button"
          className="qf-layer-action"
          data-action="down"
          title={formatUserMessage("sidebar.left.move_down")}
          disabled={isBottom}
          onClick={() => actions().reorderLayer(layer.id, index - 1)}
        >
          <ArrowDown {...ICON} />
          Down
        </button>
        <button
          type="button"
          className="qf-layer-action qf-layer-delete"
          data-action="delete"
          title={formatUserMessage("common.delete")}
          onClick={remove}
        >
          <Trash2 {...ICON} />
          Del
        </button>
      </div>
    </li>
  );
}
