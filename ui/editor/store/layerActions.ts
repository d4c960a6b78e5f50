import type { AnnotationLayer } from "../model/annotationLayer";
import type { EditOptions, LayerActions } from "./editorStoreTypes";
import { commitChanges, type StoreContext } from "./storeContext";

type LayerList = readonly AnnotationLayer[];

/** Replaces one layer by what `edit` makes of it; a missing layer (deleted mid-gesture) is ignored. */
function editLayer(
  ctx: StoreContext,
  id: string,
  edit: (layer: AnnotationLayer, layers: LayerList) => LayerList | null,
  options?: EditOptions,
): void {
  const { layers } = ctx.get();
  const layer = layers.find((candidate) => candidate.id === id);
  const next = layer === undefined ? null : edit(layer, layers);
  if (next === null) return;
  if (options?.skipHistory === true) ctx.set({ layers: next });
  else commitChanges(ctx, { layers: next });
}

const replacing = (replacement: AnnotationLayer) => (layers: LayerList) =>
  layers.map((layer) => (layer.id === replacement.id ? replacement : layer));

export function createLayerActions(ctx: StoreContext): LayerActions {
  const { layers: service } = ctx;

  function addToTop(layer: AnnotationLayer, extra: { stepCounter?: number } = {}): boolean {
    const added = service.addLayer(ctx.get().layers, layer);
    if (!added.ok) {
      ctx.set({ statusMessage: added.error });
      return false;
    }
    commitChanges(ctx, { layers: added.data, selectedLayerId: layer.id, ...extra });
    return true;
  }

  return {
    selectLayer: (id) => ctx.set({ selectedLayerId: id }),
    setEditingLayerId: (id) => ctx.set({ editingLayerId: id }),
    addLayer: (layer) => {
      addToTop(layer);
    },
    placeStepAt(x, y) {
      const { stepCounter, activeColor } = ctx.get();
      const step = service.createStepLayer(x, y, stepCounter, activeColor);
      if (!step.ok) ctx.set({ statusMessage: step.error });
      else addToTop(step.data, { stepCounter: stepCounter + 1 });
    },
    resetStepCounter: () => ctx.set({ stepCounter: 1, statusMessage: { key: "status.step_counter_reset_to_1" } }),
    updateLayer(id, patch, options) {
      editLayer(ctx, id, (_, layers) => {
        const updated = service.updateLayer(layers, id, patch);
        return updated.ok ? updated.data : null;
      }, options);
    },
    moveLayer: (id, dx, dy, options) =>
      editLayer(ctx, id, (layer, layers) => replacing(service.moveLayer(layer, dx, dy))(layers), options),
    resizeLayer: (id, width, height, options) =>
      editLayer(ctx, id, (layer, layers) => replacing(service.resizeLayer(layer, width, height))(layers), options),
    updateLayerText: (id, text, options) => ctx.get().updateLayer(id, { text }, options),
    toggleLayerVisibility: (id) =>
      editLayer(ctx, id, (layer, layers) => replacing({ ...layer, visible: !layer.visible })(layers)),
    setAllLayerVisibility(visible) {
      const { layers, selectedLayerId } = ctx.get();
      if (layers.length === 0) return;
      commitChanges(ctx, {
        layers: service.setAllVisibility(layers, visible),
        selectedLayerId: visible ? selectedLayerId : null,
      });
    },
    reorderLayer(id, targetIndex) {
      const reordered = service.reorderLayer(ctx.get().layers, id, targetIndex);
      if (!reordered.ok) ctx.set({ statusMessage: reordered.error });
      else commitChanges(ctx, { layers: reordered.data });
    },
    deleteSelected() {
      const { layers, selectedLayerId, editingLayerId } = ctx.get();
      if (selectedLayerId === null) return;
      const removed = service.removeLayer(layers, selectedLayerId);
      if (!removed.ok) {
        ctx.set({ selectedLayerId: null });
        return;
      }
      // A layer whose text is being typed goes with it, or the text editor would point at nothing.
      const editing = editingLayerId === selectedLayerId ? null : editingLayerId;
      commitChanges(ctx, { layers: removed.data, selectedLayerId: null, editingLayerId: editing });
    },
  };
}
