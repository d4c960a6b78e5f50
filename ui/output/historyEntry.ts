import type { DocumentSnapshot } from "../editor/model/documentSnapshot";
import { DEFAULT_FRAME_STYLE, type FrameStyle } from "../editor/model/frameStyle";

export const HISTORY_STORAGE_KEY = "quillframe.history";
export const HISTORY_LIMIT = 50;
export const HISTORY_THUMBNAIL_MAX = 160;

/** One screenshot-history entry, persisted as JSON with its fields in this order. */
export interface HistoryEntry {
  readonly id: string;
  readonly createdAt: number;
  /** JPEG thumbnail, or the full image's data URL when no thumbnail could be made. */
  readonly thumbnailDataUrl: string;
  /** The unedited PNG in the history folder; null outside the desktop shell. */
  readonly imagePath: string | null;
  /** The unedited image, kept only when there is no file. */
  readonly imageDataUrl: string | null;
  readonly width: number;
  readonly height: number;
  readonly snapshot: DocumentSnapshot;
}

/** The frame an entry gets when its stored snapshot is unusable. */
export const HISTORY_FALLBACK_FRAME_STYLE: FrameStyle = Object.freeze({
  ...DEFAULT_FRAME_STYLE,
  paddingPx: 48,
  insetPercent: 0,
  balanceSpacing: true,
  borderRadiusPx: 24,
  shadowPercent: 40,
  backgroundId: "desktop",
  customBackground: null,
  aspectRatio: "auto",
  showWatermark: false,
  watermarkText: "",
  watermarkImageDataUrl: null,
});

/** The record in its stored field order. */
export function orderedEntry(entry: HistoryEntry): HistoryEntry {
  return {
    id: entry.id,
    createdAt: entry.createdAt,
    thumbnailDataUrl: entry.thumbnailDataUrl,
    imagePath: entry.imagePath,
    imageDataUrl: entry.imageDataUrl,
    width: entry.width,
    height: entry.height,
    snapshot: entry.snapshot,
  };
}

/** Newest first; entries of the same moment keep their order. */
export function newestFirst(entries: readonly HistoryEntry[]): HistoryEntry[] {
  return [...entries].sort((a, b) => b.createdAt - a.createdAt);
}
