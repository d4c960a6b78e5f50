/**
 * Which screenshot-history entry holds each image of the current undo history. Undo and redo
 * can cross a load; the store then re-points its history link at the restored image's own
 * entry, so edits of an older image never land in a newer image's entry.
 */
export interface HistoryLinks {
  link(imageDataUrl: string, entryId: string): void;
  entryFor(imageDataUrl: string | null): string | null;
  clear(): void;
  /** Forgets the links of every image outside `images` (images no undo step can show again). */
  keepOnly(images: ReadonlySet<string>): void;
}

export function createHistoryLinks(): HistoryLinks {
  // Keyed by the data URL text. Snapshots share the string they were taken from, so a lookup
  // normally meets the very same string and needs no character-by-character comparison.
  const entries = new Map<string, string>();
  return {
    link(imageDataUrl, entryId) {
      entries.set(imageDataUrl, entryId);
    },
    entryFor(imageDataUrl) {
      return imageDataUrl === null ? null : (entries.get(imageDataUrl) ?? null);
    },
    clear() {
      entries.clear();
    },
    keepOnly(images) {
      for (const image of [...entries.keys()]) if (!images.has(image)) entries.delete(image);
    },
  };
}
