import type { AnnotationLayer } from "../editor/model/annotationLayer";
import { createDocumentSnapshot, type DocumentSnapshot } from "../editor/model/documentSnapshot";
import { isValidFrameStyle } from "../editor/model/frameStyleReader";
import { isPlainObject } from "../editor/model/keyValueStorage";
import { HISTORY_FALLBACK_FRAME_STYLE, newestFirst, type HistoryEntry } from "./historyEntry";

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** Enough of a layer to copy and draw it: an id, a type, numeric bounds and numeric points. */
function isUsableLayer(value: unknown): value is AnnotationLayer {
  if (!isPlainObject(value) || typeof value.id !== "string" || typeof value.type !== "string") return false;
  const bounds = value.bounds;
  if (!isPlainObject(bounds) || ![bounds.x, bounds.y, bounds.width, bounds.height].every(isFiniteNumber)) return false;
  return value.points === undefined || (Array.isArray(value.points) && value.points.every(isFiniteNumber));
}

function readSnapshot(value: unknown): DocumentSnapshot {
  if (isPlainObject(value) && Array.isArray(value.layers) && value.layers.every(isUsableLayer)) {
    if (isValidFrameStyle(value.frameStyle)) return createDocumentSnapshot(value.layers, value.frameStyle);
  }
  return { layers: [], frameStyle: HISTORY_FALLBACK_FRAME_STYLE };
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

/** One stored entry, or null when it cannot be used; the snapshot falls back rather than failing. */
export function readHistoryEntry(value: unknown): HistoryEntry | null {
  if (!isPlainObject(value)) return null;
  const { id, createdAt, width, height, thumbnailDataUrl } = value;
  if (typeof id !== "string" || typeof thumbnailDataUrl !== "string") return null;
  if (typeof createdAt !== "number" || typeof width !== "number" || typeof height !== "number") return null;
  const imagePath = textOrNull(value.imagePath);
  const imageDataUrl = textOrNull(value.imageDataUrl);
  if (imagePath === null && imageDataUrl === null) return null;
  return {
    id,
    createdAt,
    thumbnailDataUrl,
    imagePath,
    imageDataUrl,
    width,
    height,
    snapshot: readSnapshot(value.snapshot),
  };
}

/** The usable entries of a stored value, newest first; anything but an array gives none. */
export function readHistoryEntries(stored: unknown): HistoryEntry[] {
  if (!Array.isArray(stored)) return [];
  return newestFirst(stored.map(readHistoryEntry).filter((entry): entry is HistoryEntry => entry !== null));
}
