import { createLayerFactory } from "./layerFactory";
import { moveLayer, resizeLayer } from "./layerGeometry";
import { createLayerIdSequence, type LayerIdSequence } from "./layerIds";
import { addLayer, removeLayer, reorderLayer, setAllVisibility, updateLayer } from "./layerList";
import { computeBoundsFromPoints, normalizeBounds } from "./bounds";
import type { AnnotationLayer } from "./annotationLayer";

/**
 * Pure operations on annotation layers: every call returns new records and lists and
 * never changes its inputs. Only the id sequence carries state, one per editor page.
 */
export function createLayerService(ids: LayerIdSequence = createLayerIdSequence()) {
  return {
    ...createLayerFactory(ids),
    computeBoundsFromPoints,
    normalizeBounds,
    moveLayer,
    resizeLayer,
    addLayer,
    removeLayer,
    updateLayer,
    reorderLayer,
    setAllVisibility,
    /** Keeps new ids clear of those in a document restored from an earlier run. */
    reserveIds(layers: readonly AnnotationLayer[]): void {
      ids.reserve(layers);
    },
  };
}

export type LayerService = ReturnType<typeof createLayerService>;

export const layerService: LayerService = createLayerService();
