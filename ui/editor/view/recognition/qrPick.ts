import type { QrHit } from "../../../recognition/qr/qrHit";
import type { EditorStore } from "../../store/editorStoreTypes";
import type { ImagePoint } from "../pendingShape";

const NO_HITS: readonly QrHit[] = [];

/** The QR codes drawn on the canvas: only with the select tool. */
export function shownQrHits(state: EditorStore): readonly QrHit[] {
  return state.activeTool === "select" ? state.qrHits : NO_HITS;
}

/** The shown code under a point, edges included. */
export function qrHitAt(state: EditorStore, point: ImagePoint): QrHit | null {
  return (
    shownQrHits(state).find(
      ({ bounds }) => point.x >= bounds.x && point.x <= bounds.x + bounds.width && point.y >= bounds.y && point.y <= bounds.y + bounds.height,
    ) ?? null
  );
}
