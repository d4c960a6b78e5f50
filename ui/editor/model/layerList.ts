import { fail, ok, type Result } from "../../services/result";
import { orderLayerFields, type AnnotationLayer, type LayerPatch } from "./annotationLayer";
import { copyBounds } from "./bounds";

type LayerList = readonly AnnotationLayer[];

function notFound<T>(id: string): Result<T> {
  // Shown as it stands: the id makes it no catalogue key.
  return fail(`Layer not found: ${id}`);
}

/** Appends the layer on top; an id already in the list is refused. */
export function addLayer(layers: LayerList, layer: AnnotationLayer): Result<LayerList> {
  if (layers.some((existing) => existing.id === layer.id)) return fail(`Layer already exists: ${layer.id}`);
  return ok([...layers, layer]);
}

export function removeLayer(layers: LayerList, id: string): Result<LayerList> {
  if (!layers.some((layer) => layer.id === id)) return notFound(id);
  return ok(layers.filter((layer) => layer.id !== id));
}

/** Shallow merge: fields of the patch win and a patched `bounds` replaces the whole rectangle. */
export function updateLayer(layers: LayerList, id: string, patch: LayerPatch): Result<LayerList> {
  const index = layers.findIndex((layer) => layer.id === id);
  const current = layers[index];
  if (current === undefined) return notFound(id);
  const merged = orderLayerFields({ ...current, ...patch, id: current.id });
  const updated: AnnotationLayer = {
    ...merged,
    bounds: copyBounds(merged.bounds),
    ...(merged.points === undefined ? {} : { points: [...merged.points] }),
  };
  return ok(layers.map((layer, position) => (position === index ? updated : layer)));
}

/** Moves the layer so that it ends at `targetIndex` of the new list (0 is the bottom). */
export function reorderLayer(layers: LayerList, id: string, targetIndex: number): Result<LayerList> {
  const index = layers.findIndex((layer) => layer.id === id);
  const layer = layers[index];
  if (layer === undefined) return notFound(id);
  if (!Number.isInteger(targetIndex) || targetIndex < 0 || targetIndex >= layers.length) {
    return fail("errors.target_index_out_of_range");
  }
  const without = layers.filter((_, position) => position !== index);
  return ok([...without.slice(0, targetIndex), layer, ...without.slice(targetIndex)]);
}

/** Layers that already have the wanted visibility keep their identity. */
export function setAllVisibility(layers: LayerList, visible: boolean): LayerList {
  return layers.map((layer) => (layer.visible === visible ? layer : { ...layer, visible }));
}
