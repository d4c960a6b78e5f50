import { useEffect } from "react";
import { useStore } from "zustand";
import { formatUserMessage } from "../../../i18n";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import type { Box, Size } from "../viewLayout";
import { CROP_RESIZE_HANDLES, cropHandleCursor, handleAnchor } from "./cropDrag";
import { cropKeyAction } from "./cropKeys";
import { useCropDrag, type ImageScales } from "./useCropDrag";
import "./crop.css";

interface CropOverlayProps {
  store: EditorStoreApi;
  image: Size;
  /** The content box in the frame, in screen pixels. */
  content: Box;
  contentRadius: number;
  scales: ImageScales;
}

/** Enter applies and Escape cancels while the crop is open, wherever the focus is but in a text field. */
function useCropKeys(store: EditorStoreApi): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const action = cropKeyAction(event);
      if (action === null) return;
      event.preventDefault();
      const state = store.getState();
      if (action === "apply") void state.applyCrop();
      else state.cancelCrop();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [store]);
}

/** The four dimmed strips around the box, inside the content box. */
function DimmedOutside({ box, area, radius }: { box: Box; area: Size; radius: number }) {
  const right = box.x + box.width;
  const bottom = box.y + box.height;
  const strips: Box[] = [
    { x: 0, y: 0, width: area.width, height: box.y },
    { x: 0, y: bottom, width: area.width, height: area.height - bottom },
    { x: 0, y: box.y, width: box.x, height: box.height },
    { x: right, y: box.y, width: area.width - right, height: box.height },
  ];
  return (
    <div className="qf-crop-dim" style={{ borderRadius: radius }}>
      {strips.map((strip, index) => (
        <div
          key={index}
          className="qf-crop-dim-strip"
          style={{ left: strip.x, top: strip.y, width: Math.max(0, strip.width), height: Math.max(0, strip.height) }}
        />
      ))}
    </div>
  );
}

/**
 * The crop mode over the content box: everything outside the crop box dimmed, the box with
 * its eight handles, and Apply and Cancel at the bottom centre. It takes every press on the
 * content box, so the canvas beneath draws nothing while a crop is open.
 */
export function CropOverlay({ store, image, content, contentRadius, scales }: CropOverlayProps) {
  const bounds = useStore(store, (state) => state.cropSession?.bounds ?? null);
  const dragHandlers = useCropDrag(store, image, scales);
  useCropKeys(store);
  if (bounds === null) return null;
  const box = { x: bounds.x * scales.x, y: bounds.y * scales.y, width: bounds.width * scales.x, height: bounds.height * scales.y };
  return (
    <div className="qf-crop-overlay" style={{ left: content.x, top: content.y, width: content.width, height: content.height }}>
      <DimmedOutside box={box} area={content} radius={contentRadius} />
      <div
        className="qf-crop-box"
        data-handle="move"
        style={{ left: box.x, top: box.y, width: box.width, height: box.height, cursor: cropHandleCursor("move") }}
        {...dragHandlers("move")}
      >
        {CROP_RESIZE_HANDLES.map((handle) => {
          const anchor = handleAnchor(handle);
          return (
            <div
              key={handle}
              className="qf-crop-handle"
              data-handle={handle}
              style={{ left: `${anchor.across * 100}%`, top: `${anchor.down * 100}%`, cursor: cropHandleCursor(handle) }}
              {...dragHandlers(handle)}
            />
          );
        })}
      </div>
      <div className="qf-crop-actions" data-crop-controls="">
        <button type="button" className="qf-button qf-button-primary" onClick={() => void store.getState().applyCrop()}>
          {formatUserMessage("ui.apply_crop")}
        </button>
        <button type="button" className="qf-button" onClick={() => store.getState().cancelCrop()}>
          Cancel
        </button>
      </div>
    </div>
  );
}
