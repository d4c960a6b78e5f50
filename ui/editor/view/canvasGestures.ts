import type { AnnotationLayer } from "../model/annotationLayer";
import type { LayerService } from "../model/layerService";
import { hitTestLayers, onResizeHandle, type MeasureText } from "../render/hitTest";
import type { EditorStore, EditorStoreApi } from "../store/editorStoreTypes";
import { extendShape, isShapeTool, layerFromShape, startShape, type ImagePoint, type PendingShape } from "./pendingShape";

/** Everything a gesture acts on: the store, the layer creators it uses, and text measuring for hits. */
export interface GestureEnv {
  readonly store: EditorStoreApi;
  readonly layers: LayerService;
  readonly measure: MeasureText;
}

interface GestureBase {
  /** The store's load counter at the press: a gesture on an image that has since left ends without effect. */
  readonly loadCounter: number;
}

export interface ShapeGesture extends GestureBase {
  readonly kind: "shape";
  readonly shape: PendingShape;
}

export interface MoveGesture extends GestureBase {
  readonly kind: "move";
  readonly layerId: string;
  readonly last: ImagePoint;
  readonly moved: boolean;
}

export interface ResizeGesture extends GestureBase {
  readonly kind: "resize";
  readonly layerId: string;
  readonly start: ImagePoint;
  readonly startWidth: number;
  readonly startHeight: number;
  readonly moved: boolean;
}

export type Gesture = ShapeGesture | MoveGesture | ResizeGesture;

/** Pointer steps no larger than this, in image pixels, do not move or resize anything. */
const MOVE_THRESHOLD = 0.5;
export const TEXT_LAYER = { width: 200, minHeight: 36, heightPerFontSize: 1.5, text: "Text" } as const;

export function selectedVisibleLayer(state: EditorStore): AnnotationLayer | null {
  const layer = state.layers.find((candidate) => candidate.id === state.selectedLayerId);
  return layer !== undefined && layer.visible ? layer : null;
}

/** Adds a layer through the store and opens it in the inline text editor when it arrived. */
function addAndEdit(env: GestureEnv, layer: AnnotationLayer): void {
  env.store.getState().addLayer(layer);
  const state = env.store.getState();
  if (state.layers.some((candidate) => candidate.id === layer.id)) state.setEditingLayerId(layer.id);
}

function createTextAt(env: GestureEnv, point: ImagePoint): void {
  const state = env.store.getState();
  const bounds = {
    x: point.x,
    y: point.y,
    width: TEXT_LAYER.width,
    height: Math.max(TEXT_LAYER.minHeight, state.activeFontSize * TEXT_LAYER.heightPerFontSize),
  };
  const created = env.layers.createTextLayer(
    bounds,
    TEXT_LAYER.text,
    state.activeColor,
    state.activeFontSize,
    state.activeFontFamily,
    state.activeFontWeight,
    state.activeFontStyle,
    state.activeTextAlign,
  );
  if (!created.ok) state.setStatusMessage(created.error);
  else addAndEdit(env, created.data);
}

/** A press on the image where no layer or handle took it, by tool. */
function pressOverlay(env: GestureEnv, point: ImagePoint, loadCounter: number): Gesture | null {
  const state = env.store.getState();
  const tool = state.activeTool;
  if (tool === "select") {
    state.selectLayer(null);
    state.setEditingLayerId(null);
    return null;
  }
  if (tool === "text") {
    createTextAt(env, point);
    return null;
  }
  if (tool === "step") {
    state.placeStepAt(point.x, point.y);
    return null;
  }
  return isShapeTool(tool) ? { kind: "shape", shape: startShape(tool, point), loadCounter } : null;
}

/**
 * Starts what a press at the image point means: a resize on the selected layer's handle, a
 * move of the layer under the pointer with the select tool, or the active tool's action.
 * Presses are ignored while a crop is open. `slop` (image pixels, see `hitSlop`) is how far a
 * press may miss a thin layer or the handle.
 */
export function pressAt(env: GestureEnv, point: ImagePoint, slop = 0): Gesture | null {
  const state = env.store.getState();
  if (state.cropSession !== null || state.imageDataUrl === null) return null;
  const { loadCounter } = state;
  const selected = selectedVisibleLayer(state);
  if (selected !== null && onResizeHandle(selected, point, slop)) {
    const { width, height } = selected.bounds;
    return { kind: "resize", layerId: selected.id, start: point, startWidth: width, startHeight: height, moved: false, loadCounter };
  }
  if (state.activeTool === "select") {
    const hit = hitTestLayers(state.layers, point, env.measure, slop);
    if (hit !== null) {
      state.selectLayer(hit.id);
      return { kind: "move", layerId: hit.id, last: point, moved: false, loadCounter };
    }
  }
  return pressOverlay(env, point, loadCounter);
}

const beyondThreshold = (dx: number, dy: number) => Math.abs(dx) > MOVE_THRESHOLD || Math.abs(dy) > MOVE_THRESHOLD;

/** Follows the pointer: shapes gain samples, drags move or resize their layer outside the undo history. */
export function moveTo(env: GestureEnv, gesture: Gesture, point: ImagePoint): Gesture {
  const state = env.store.getState();
  switch (gesture.kind) {
    case "shape":
      return { ...gesture, shape: extendShape(gesture.shape, point) };
    case "move": {
      const dx = point.x - gesture.last.x;
      const dy = point.y - gesture.last.y;
      if (!beyondThreshold(dx, dy)) return gesture;
      state.moveLayer(gesture.layerId, dx, dy, { skipHistory: true });
      return { ...gesture, last: point, moved: true };
    }
    case "resize": {
      const dx = point.x - gesture.start.x;
      const dy = point.y - gesture.start.y;
      if (!beyondThreshold(dx, dy)) return gesture;
      state.resizeLayer(gesture.layerId, gesture.startWidth + dx, gesture.startHeight + dy, { skipHistory: true });
      return { ...gesture, moved: true };
    }
  }
}

/** Ends the gesture: a drag that moved becomes one undo step, a shape becomes a layer. */
export function release(env: GestureEnv, gesture: Gesture): void {
  const state = env.store.getState();
  if (gesture.kind !== "shape") {
    if (gesture.moved) state.commitCurrentState();
    return;
  }
  if (state.loadCounter !== gesture.loadCounter) return;
  const layer = layerFromShape(gesture.shape, state, env.layers);
  if (layer === null) return;
  if (!layer.ok) state.setStatusMessage(layer.error);
  else if (gesture.shape.tool === "callout") addAndEdit(env, layer.data);
  else state.addLayer(layer.data);
}

/** A double click on a text or callout layer with the select tool opens it in the inline editor. */
export function doubleClickAt(env: GestureEnv, point: ImagePoint, slop = 0): void {
  const state = env.store.getState();
  if (state.activeTool !== "select" || state.cropSession !== null) return;
  const hit = hitTestLayers(state.layers, point, env.measure, slop);
  if (hit !== null && (hit.type === "text" || hit.type === "callout")) {
    state.selectLayer(hit.id);
    state.setEditingLayerId(hit.id);
  }
}
