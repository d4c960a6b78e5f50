import { useMemo } from "react";
import { useStore } from "zustand";
import { formatUserMessage } from "../../i18n";
import { computeGeometry } from "../model/frameGeometry";
import { clampToRange, frameStyleService } from "../model/frameStyleService";
import type { GestureEnv } from "./canvasGestures";
import { AnnotationOverlay } from "./AnnotationOverlay";
import { CropOverlay } from "./crop";
import { InlineTextEditor } from "./InlineTextEditor";
import { computeViewLayout, type Size } from "./viewLayout";
import { WatermarkPreview } from "./WatermarkPreview";

interface CanvasFrameProps {
  env: GestureEnv;
  imageUrl: string;
  image: Size;
  inner: Size;
}

/** The framed screenshot at its fitted, zoomed scale: background, corners, shadow, image, overlay, text editor, crop. */
export function CanvasFrame({ env, imageUrl, image, inner }: CanvasFrameProps) {
  const { store } = env;
  const frameStyle = useStore(store, (state) => state.frameStyle);
  const zoom = useStore(store, (state) => state.viewZoom);
  const editingLayer = useStore(store, (state) => state.layers.find((layer) => layer.id === state.editingLayerId) ?? null);
  const activeColor = useStore(store, (state) => state.activeColor);
  const activeFontSize = useStore(store, (state) => state.activeFontSize);
  const activeFontFamily = useStore(store, (state) => state.activeFontFamily);
  const activeFontWeight = useStore(store, (state) => state.activeFontWeight);
  const activeFontStyle = useStore(store, (state) => state.activeFontStyle);
  const activeTextAlign = useStore(store, (state) => state.activeTextAlign);
  const cropOpen = useStore(store, (state) => state.cropSession !== null);
  const geometry = useMemo(() => computeGeometry(frameStyle, image.width, image.height), [frameStyle, image]);
  if (!geometry.ok) return null;
  const layout = computeViewLayout(geometry.data, image, inner, zoom, clampToRange("shadowPercent", frameStyle.shadowPercent));
  const background = frameStyleService.resolveBackgroundCss(frameStyle) ?? "none";
  const { content } = layout;
  return (
    <div
      className="qf-canvas-frame"
      style={{
        width: layout.frame.width,
        height: layout.frame.height,
        background,
        borderRadius: layout.frameRadius,
        boxShadow: layout.frameShadow,
      }}
    >
      <div
        className="qf-canvas-content"
        style={{ left: content.x, top: content.y, width: content.width, height: content.height, borderRadius: layout.contentRadius }}
      >
        <img className="qf-canvas-image" src={imageUrl} alt={formatUserMessage("canvas.screenshotAlt")} draggable={false} />
        <AnnotationOverlay env={env} image={image} imageUrl={imageUrl} viewScale={Math.min(layout.imageScaleX, layout.imageScaleY)} />
        {editingLayer !== null ? (
          <InlineTextEditor
            key={editingLayer.id}
            store={store}
            layer={editingLayer}
            scaleX={layout.imageScaleX}
            scaleY={layout.imageScaleY}
            defaults={{
              colour: activeColor,
              fontSize: activeFontSize,
              fontFamily: activeFontFamily,
              fontWeight: activeFontWeight,
              fontStyle: activeFontStyle,
              textAlign: activeTextAlign,
            }}
          />
        ) : null}
        <WatermarkPreview style={frameStyle} />
      </div>
      {cropOpen ? (
        <CropOverlay
          store={store}
          image={image}
          content={content}
          contentRadius={layout.contentRadius}
          scales={{ x: layout.imageScaleX, y: layout.imageScaleY }}
        />
      ) : null}
    </div>
  );
}
