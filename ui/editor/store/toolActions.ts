import type { AnnotationLayer, LayerPatch } from "../model/annotationLayer";
import type { EditorFields, ToolActions } from "./editorStoreTypes";
import { runDetached } from "./detached";
import { commitChanges, type StoreContext } from "./storeContext";

const CROP_START_MARGIN = 0.1;

/**
 * Sets a tool setting and, when a layer is selected, applies it to that layer as one undo
 * step. `patchFor` turns the setting into the layer fields it drives.
 */
function applyToolSetting(
  ctx: StoreContext,
  setting: Partial<EditorFields>,
  patchFor: (layer: AnnotationLayer) => LayerPatch,
): void {
  const { layers, selectedLayerId } = ctx.get();
  const selected = layers.find((layer) => layer.id === selectedLayerId);
  if (selected === undefined) {
    ctx.set(setting);
    return;
  }
  const updated = ctx.layers.updateLayer(layers, selected.id, patchFor(selected));
  if (updated.ok) commitChanges(ctx, { ...setting, layers: updated.data });
}

export function createToolActions(ctx: StoreContext): ToolActions {
  return {
    setActiveTool(tool) {
      if (tool === "crop") ctx.get().beginCrop();
      else ctx.set({ activeTool: tool, cropSession: null });
    },
    beginCrop() {
      const { imageDataUrl, imageNaturalWidth: width, imageNaturalHeight: height } = ctx.get();
      if (imageDataUrl === null || !(width > 0)) {
        ctx.set({ activeTool: "select", statusMessage: { key: "status.load_an_image_before_cropping" } });
        return;
      }
      const margin = CROP_START_MARGIN;
      const bounds = { x: margin * width, y: margin * height, width: (1 - 2 * margin) * width, height: (1 - 2 * margin) * height };
      ctx.set({ activeTool: "crop", cropSession: { active: true, bounds } });
    },
    activateRedactionTool(mode) {
      ctx.set({ activeTool: mode, redactionMode: mode, cropSession: null });
      runDetached("redaction scan", () => ctx.get().scanImageForSensitiveData(mode));
    },
    setActiveColor: (colour) =>
      applyToolSetting(ctx, { activeColor: colour }, (layer) =>
        layer.type === "step" ? { stroke: colour, fill: colour } : { stroke: colour }),
    setActiveStrokeWidth: (width) =>
      applyToolSetting(ctx, { activeStrokeWidth: width }, () => ({ strokeWidth: width })),
    setActiveFontSize: (size) => applyToolSetting(ctx, { activeFontSize: size }, () => ({ fontSize: size })),
    setActiveFontFamily: (family) =>
      applyToolSetting(ctx, { activeFontFamily: family }, () => ({ fontFamily: family })),
    setActiveFontWeight: (weight) =>
      applyToolSetting(ctx, { activeFontWeight: weight }, () => ({ fontWeight: weight })),
    setActiveFontStyle: (style) => applyToolSetting(ctx, { activeFontStyle: style }, () => ({ fontStyle: style })),
    setActiveTextAlign: (align) => applyToolSetting(ctx, { activeTextAlign: align }, () => ({ textAlign: align })),
    setActiveShapeFillMode: (mode) => ctx.set({ activeShapeFillMode: mode }),
  };
}
