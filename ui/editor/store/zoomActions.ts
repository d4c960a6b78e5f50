import type { ZoomActions } from "./editorStoreTypes";
import type { StoreContext } from "./storeContext";

export const MIN_VIEW_ZOOM = 0.25;
export const MAX_VIEW_ZOOM = 4;
export const VIEW_ZOOM_STEP = 0.1;
export const WHEEL_ZOOM_STEP = 0.05;

/** A finite zoom clamped to 0.25 … 4; anything else is 1. */
export function clampZoom(value: number): number {
  return Number.isFinite(value) ? Math.min(MAX_VIEW_ZOOM, Math.max(MIN_VIEW_ZOOM, value)) : 1;
}

/** The zoom as a label: the whole percentage followed by "%". */
export function zoomLabel(value: number): string {
  return `${Math.round(clampZoom(value) * 100)}%`;
}

/** Zoom scales the view only: it is no undo step and never changes the image or the export. */
export function createZoomActions(ctx: StoreContext): ZoomActions {
  const zoomBy = (step: number) => ctx.set({ viewZoom: clampZoom(ctx.get().viewZoom + step) });
  return {
    zoomIn: () => zoomBy(VIEW_ZOOM_STEP),
    zoomOut: () => zoomBy(-VIEW_ZOOM_STEP),
    zoomReset: () => ctx.set({ viewZoom: 1 }),
    zoomByScroll(deltaY) {
      // A wheel turned towards the user (positive delta) zooms out.
      if (deltaY > 0) zoomBy(-WHEEL_ZOOM_STEP);
      else if (deltaY < 0) zoomBy(WHEEL_ZOOM_STEP);
    },
  };
}
