import { useEffect, useRef, type PointerEvent } from "react";
import type { Bounds } from "../../model/bounds";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import { dragCropBounds, type CropHandle, type ImageSize } from "./cropDrag";

/** Screen pixels per image pixel, across and down. */
export interface ImageScales {
  readonly x: number;
  readonly y: number;
}

interface CropDragStart {
  readonly handle: CropHandle;
  readonly pointerId: number;
  readonly clientX: number;
  readonly clientY: number;
  readonly bounds: Bounds;
}

export interface CropDragHandlers {
  onPointerDown(event: PointerEvent<HTMLElement>): void;
  onPointerMove(event: PointerEvent<HTMLElement>): void;
  onPointerUp(event: PointerEvent<HTMLElement>): void;
  onPointerCancel(event: PointerEvent<HTMLElement>): void;
}

/**
 * Pointer handlers for the crop box and its handles. The pressed element captures the pointer;
 * every move turns the screen offset since the press into image pixels with the view's
 * current scales and stores the box worked out from the one remembered at the press.
 */
export function useCropDrag(store: EditorStoreApi, image: ImageSize, scales: ImageScales): (handle: CropHandle) => CropDragHandlers {
  const drag = useRef<CropDragStart | null>(null);
  const view = useRef({ image, scales });
  useEffect(() => {
    view.current = { image, scales };
  });

  const end = (event: PointerEvent<HTMLElement>) => {
    if (drag.current?.pointerId !== event.pointerId) return;
    event.stopPropagation();
    drag.current = null;
    if (event.currentTarget.hasPointerCapture(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId);
  };

  return (handle) => ({
    onPointerDown(event) {
      const session = store.getState().cropSession;
      if (event.button !== 0 || drag.current !== null || session === null) return;
      // A handle sits on the box: its press must not also start a move of the box.
      event.stopPropagation();
      event.preventDefault();
      event.currentTarget.setPointerCapture(event.pointerId);
      drag.current = { handle, pointerId: event.pointerId, clientX: event.clientX, clientY: event.clientY, bounds: session.bounds };
    },
    onPointerMove(event) {
      const start = drag.current;
      if (start === null || start.pointerId !== event.pointerId) return;
      // Moves of a captured handle bubble to the box; one update per move is enough.
      event.stopPropagation();
      const { image: size, scales: scale } = view.current;
      const dx = (event.clientX - start.clientX) / scale.x;
      const dy = (event.clientY - start.clientY) / scale.y;
      if (!Number.isFinite(dx) || !Number.isFinite(dy)) return;
      store.getState().updateCropBounds(dragCropBounds(start.bounds, start.handle, dx, dy, size));
    },
    onPointerUp: end,
    onPointerCancel: end,
  });
}
