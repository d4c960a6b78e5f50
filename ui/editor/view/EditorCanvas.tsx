import { useMemo, useRef } from "react";
import { useStore } from "zustand";
import type { LayerService } from "../model/layerService";
import type { EditorStoreApi } from "../store/editorStoreTypes";
import { CanvasFrame } from "./CanvasFrame";
import type { GestureEnv } from "./canvasGestures";
import { useContentSize } from "./canvasHooks";
import { fileDropHandlers, useCanvasKeys, useWheelZoom } from "./canvasInput";
import { createCanvasTextMeasure } from "./canvasTextMeasure";
import { EmptyCanvasPanel } from "./EmptyCanvasPanel";
import { innerSize } from "./viewLayout";
import "./canvas.css";
import { displayUrl } from "../render/displayUrl";

interface EditorCanvasProps {
  store: EditorStoreApi;
  layers: LayerService;
}

/**
 * The middle of the editor window: the framed screenshot with its annotations in a scroll
 * area that takes dropped images, editor keys and Ctrl/Cmd + wheel zoom.
 */
export function EditorCanvas({ store, layers }: EditorCanvasProps) {
  const scrollArea = useRef<HTMLDivElement>(null);
  const imageUrl = useStore(store, (state) => state.imageDataUrl);
  // The store decoded the image once as it was loaded and keeps its size beside it.
  const width = useStore(store, (state) => state.imageNaturalWidth);
  const height = useStore(store, (state) => state.imageNaturalHeight);
  const natural = useMemo(() => (width > 0 && height > 0 ? { width, height } : null), [width, height]);
  const inner = innerSize(useContentSize(scrollArea));
  const env: GestureEnv = useMemo(() => ({ store, layers, measure: createCanvasTextMeasure() }), [store, layers]);
  const drop = useMemo(() => fileDropHandlers(store), [store]);
  useCanvasKeys(store);
  useWheelZoom(scrollArea, store);
  return (
    <div className="qf-canvas-area" {...drop}>
      <div ref={scrollArea} className="qf-canvas-scroll">
        {imageUrl === null ? (
          <EmptyCanvasPanel />
        ) : natural !== null ? (
          <div className="qf-canvas-stage">
            <CanvasFrame env={env} imageUrl={displayUrl(imageUrl)} image={natural} inner={inner} />
          </div>
        ) : null}
      </div>
    </div>
  );
}
