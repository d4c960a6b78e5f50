import { useEffect, useRef, type KeyboardEvent } from "react";
import type { AnnotationLayer } from "../model/annotationLayer";
import type { EditorStoreApi } from "../store/editorStoreTypes";

export interface InlineEditorDefaults {
  readonly colour: string;
  readonly fontFamily: string;
  readonly fontWeight: string;
  readonly fontStyle: string;
  readonly textAlign: string;
  readonly fontSize: number;
}

interface InlineTextEditorProps {
  store: EditorStoreApi;
  layer: AnnotationLayer;
  scaleX: number;
  scaleY: number;
  defaults: InlineEditorDefaults;
}

const MIN_WIDTH = 160;
const MIN_HEIGHT = 40;
const MIN_FONT_SIZE = 12;

/** Closes the editor and records the typing as one undo step (nothing when the text did not change). */
function closeEditor(store: EditorStoreApi, layerId: string): void {
  const state = store.getState();
  if (state.editingLayerId === layerId) state.setEditingLayerId(null);
  store.getState().commitCurrentState();
}

/**
 * A text field over a text or callout layer. Every key stroke updates the layer outside the
 * undo history; Enter (without Shift), Escape or leaving the field ends the edit. The layer's
 * bounds do not grow with its text.
 */
export function InlineTextEditor({ store, layer, scaleX, scaleY, defaults }: InlineTextEditorProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  const layerId = layer.id;

  useEffect(() => {
    field.current?.focus();
    field.current?.select();
    // However the editor goes away (a press elsewhere, a load, a deleted layer), the typing is
    // recorded; closing is left to whoever removed it.
    return () => store.getState().commitCurrentState();
  }, [store, layerId]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Escape" || (event.key === "Enter" && !event.shiftKey)) {
      event.preventDefault();
      closeEditor(store, layerId);
    }
  };

  const { x, y, width, height } = layer.bounds;
  return (
    <textarea
      ref={field}
      className="qf-inline-text-editor"
      value={layer.text ?? ""}
      onChange={(event) => store.getState().updateLayerText(layerId, event.target.value, { skipHistory: true })}
      onKeyDown={onKeyDown}
      onBlur={() => closeEditor(store, layerId)}
      spellCheck={false}
      style={{
        left: x * scaleX,
        top: y * scaleY,
        width: Math.max(MIN_WIDTH, width * scaleX),
        minHeight: Math.max(MIN_HEIGHT, height * scaleY),
        fontFamily: layer.fontFamily ?? defaults.fontFamily,
        fontWeight: layer.fontWeight ?? defaults.fontWeight,
        fontStyle: layer.fontStyle ?? defaults.fontStyle,
        textAlign: layer.textAlign ?? (defaults.textAlign as "left"),
        fontSize: Math.max(MIN_FONT_SIZE, (layer.fontSize ?? defaults.fontSize) * scaleY),
        color: layer.stroke ?? defaults.colour,
      }}
    />
  );
}
