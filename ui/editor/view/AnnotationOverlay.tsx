import { Fragment, memo, useRef, useState, type MouseEvent, type PointerEvent } from "react";
import { useStore } from "zustand";
import { useShallow } from "zustand/react/shallow";
import type { AnnotationLayer } from "../model/annotationLayer";
import { hitSlop, hitTestLayers, onResizeHandle } from "../render/hitTest";
import type { EditorStore } from "../store/editorStoreTypes";
import { doubleClickAt, moveTo, pressAt, release, selectedVisibleLayer, type Gesture, type GestureEnv } from "./canvasGestures";
import { LayerView } from "./LayerView";
import { PendingShapePreview } from "./PendingShapePreview";
import type { PendingShape } from "./pendingShape";
import { pointerToImagePoint } from "./pointerMapping";
import { SelectionMarks } from "./SelectionMarks";
import { beginWordPick, finishWordPick, pickRect, shownWords, type WordPick } from "./recognition/wordPick";
import { WordLayer } from "./recognition/WordLayer";
import { qrHitAt, shownQrHits } from "./recognition/qrPick";
import { QrLayer } from "./recognition/QrLayer";
import { finishLensDrag, lensRect, lensSessionActive, useLensEscape, type LensDrag } from "./recognition/lensPick";
import { SCREENSHOT_DEF_ID } from "./svgIds";
import type { Size } from "./viewLayout";

interface LayerStackProps {
  layers: readonly AnnotationLayer[];
  selectedLayerId: string | null;
  image: Size;
  /** Image pixels a press may miss by (see `hitSlop`); the resize handle grows to match. */
  slop: number;
}

/** The layers in list order, each followed by its selection marks when it is the selected one. */
const LayerStack = memo(function LayerStack({ layers, selectedLayerId, image, slop }: LayerStackProps) {
  return layers.map((layer) => (
    <Fragment key={layer.id}>
      <LayerView layer={layer} selected={layer.id === selectedLayerId} image={image} />
      {layer.id === selectedLayerId && layer.visible ? <SelectionMarks layer={layer} slop={slop} /> : null}
    </Fragment>
  ));
});

const selectPaint = (state: EditorStore) => ({
  colour: state.activeColor,
  strokeWidth: state.activeStrokeWidth,
  filled: state.activeShapeFillMode === "filled",
});

/** The cursor over a point when no gesture is under way. */
function hoverCursor(env: GestureEnv, state: EditorStore, point: { x: number; y: number }, slop: number): string {
  const selected = selectedVisibleLayer(state);
  if (selected !== null && onResizeHandle(selected, point, slop)) return "nwse-resize";
  if (state.activeTool !== "select") return "crosshair";
  const hit = hitTestLayers(state.layers, point, env.measure, slop);
  if (hit === null) return "default";
  return hit.id === state.selectedLayerId ? "move" : "pointer";
}

interface AnnotationOverlayProps {
  env: GestureEnv;
  image: Size;
  imageUrl: string;
  /** Screen pixels per image pixel at the current fit and zoom. */
  viewScale: number;
}

/**
 * The vector overlay over the content box, in image pixels: layers, selection marks and the
 * shape being drawn. It turns pointer gestures into store actions for the active tool.
 */
export function AnnotationOverlay({ env, image, imageUrl, viewScale }: AnnotationOverlayProps) {
  const { store } = env;
  const slop = hitSlop(viewScale);
  const layers = useStore(store, (state) => state.layers);
  const selectedLayerId = useStore(store, (state) => state.selectedLayerId);
  const paint = useStore(store, useShallow(selectPaint));
  const tool = useStore(store, (state) => state.activeTool);
  const words = useStore(store, shownWords);
  const qrHits = useStore(store, shownQrHits);
  const lensActive = useStore(store, lensSessionActive);
  const lensDrag = useRef<LensDrag | null>(null);
  const [lensBox, setLensBox] = useState<LensDrag | null>(null);
  useLensEscape(store, lensActive);
  const gesture = useRef<Gesture | null>(null);
  const wordPick = useRef<WordPick | null>(null);
  const [pickBox, setPickBox] = useState<WordPick | null>(null);
  const [pending, setPending] = useState<PendingShape | null>(null);
  const [hover, setHover] = useState({ tool, cursor: "default" });
  const cursor = hover.tool === tool ? hover.cursor : tool === "select" ? "default" : "crosshair";

  const imagePoint = (event: MouseEvent<SVGSVGElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    return pointerToImagePoint(event.clientX, event.clientY, { x: box.left, y: box.top, width: box.width, height: box.height }, image);
  };

  const follow = (next: Gesture | null) => {
    gesture.current = next;
    setPending(next?.kind === "shape" ? next.shape : null);
  };

  const followPick = (next: WordPick | null) => {
    wordPick.current = next;
    setPickBox(next);
  };

  const followLens = (next: LensDrag | null) => {
    lensDrag.current = next;
    setLensBox(next);
  };

  const onPointerDown = (event: PointerEvent<SVGSVGElement>) => {
    if (event.button !== 0 || gesture.current !== null || wordPick.current !== null || lensDrag.current !== null) return;
    // Pointer capture keeps the gesture's moves and release with the overlay when the pointer
    // leaves it; positions outside are clamped to the image edge.
    event.currentTarget.setPointerCapture(event.pointerId);
    // A press elsewhere ends the typing in an open text editor, as losing the focus does.
    const state = store.getState();
    if (state.editingLayerId !== null) {
      state.setEditingLayerId(null);
      state.commitCurrentState();
    }
    const point = imagePoint(event);
    if (lensSessionActive(store.getState())) return followLens({ start: point, current: point });
    const qrHit = qrHitAt(store.getState(), point);
    if (qrHit !== null) return void store.getState().openQrHit(qrHit.id);
    const pick = beginWordPick(store.getState(), point, env.measure, slop);
    if (pick !== null) return followPick(pick);
    follow(pressAt(env, point, slop));
  };

  // A press that just opened the text editor must not hand the focus on to the page.
  const onMouseDown = (event: MouseEvent<SVGSVGElement>) => {
    if (store.getState().editingLayerId !== null) event.preventDefault();
  };

  const onPointerMove = (event: PointerEvent<SVGSVGElement>) => {
    const point = imagePoint(event);
    if (lensDrag.current !== null) return followLens({ ...lensDrag.current, current: point });
    if (wordPick.current !== null) return followPick({ ...wordPick.current, current: point });
    const current = gesture.current;
    if (current !== null) {
      follow(moveTo(env, current, point));
      return;
    }
    const next = hoverCursor(env, store.getState(), point, slop);
    setHover((previous) => (previous.tool === tool && previous.cursor === next ? previous : { tool, cursor: next }));
  };

  const onPointerUp = () => {
    const lens = lensDrag.current;
    if (lens !== null) {
      followLens(null);
      return finishLensDrag(store.getState(), lens);
    }
    const pick = wordPick.current;
    if (pick !== null) {
      followPick(null);
      return finishWordPick(store.getState(), pick);
    }
    const current = gesture.current;
    follow(null);
    if (current !== null) release(env, current);
  };

  return (
    <>
      <svg
        className="qf-annotation-overlay"
        viewBox={`0 0 ${image.width} ${image.height}`}
        preserveAspectRatio="none"
        style={{ cursor }}
        onPointerDown={onPointerDown}
        onMouseDown={onMouseDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerUp}
        onDoubleClick={(event) => doubleClickAt(env, imagePoint(event), slop)}
      >
        <defs>
          <image id={SCREENSHOT_DEF_ID} href={imageUrl} x={0} y={0} width={image.width} height={image.height} preserveAspectRatio="none" />
        </defs>
        <LayerStack layers={layers} selectedLayerId={selectedLayerId} image={image} slop={slop} />
        <WordLayer words={words} pick={pickBox === null ? null : pickRect(pickBox)} />
        <QrLayer hits={qrHits} />
        {lensBox !== null ? <rect className="qf-lens-rect" {...lensRect(lensBox)} /> : null}
      </svg>
      {pending !== null ? (
        // Drawn in a layer of its own above the layers: a growing stroke then repaints only
        // itself, not the layers (and blur filters) beneath it.
        <svg className="qf-pending-shape" viewBox={`0 0 ${image.width} ${image.height}`} preserveAspectRatio="none">
          <PendingShapePreview shape={pending} paint={paint} />
        </svg>
      ) : null}
    </>
  );
}
