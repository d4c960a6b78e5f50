import { ArrowDown, ArrowUp, Eye, EyeOff, Trash2 } from "lucide-react";
import type { ReactNode } from "react";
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

interface LayerActionProps {
  /** Names the button for tests and styles (`data-action`). */
  readonly action: string;
  readonly className?: string;
  readonly title?: string;
  readonly disabled?: boolean;
  readonly onPress: () => void;
  readonly children: ReactNode;
}

/** One of the small labelled buttons under a layer's name. */
function LayerAction({ action, className, title, disabled, onPress, children }: LayerActionProps) {
  return (
    <button
      type="button"
      className={className === undefined ? "qf-layer-action" : `qf-layer-action ${className}`}
      data-action={action}
      title={title}
      disabled={disabled}
      onClick={onPress}
    >
      {children}
    </button>
  );
}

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
        <LayerAction action="visibility" onPress={() => actions().toggleLayerVisibility(layer.id)}>
          {layer.visible ? <EyeOff {...ICON} /> : <Eye {...ICON} />}
          {layer.visible ? "Hide" : "Show"}
        </LayerAction>
        <LayerAction
          action="up"
          title={formatUserMessage("sidebar.left.move_up")}
          disabled={isTop}
          onPress={() => actions().reorderLayer(layer.id, index + 1)}
        >
          <ArrowUp {...ICON} />
          Up
        </LayerAction>
        <LayerAction
          action="down"
          title={formatUserMessage("sidebar.left.move_down")}
          disabled={isBottom}
          onPress={() => actions().reorderLayer(layer.id, index - 1)}
        >
          <ArrowDown {...ICON} />
          Down
        </LayerAction>
        <LayerAction action="delete" className="qf-layer-delete" title={formatUserMessage("common.delete")} onPress={remove}>
          <Trash2 {...ICON} />
          Del
        </LayerAction>
      </div>
    </li>
  );
}
