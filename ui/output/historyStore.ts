import { createDocumentSnapshot, type DocumentSnapshot } from "../editor/model/documentSnapshot";
import type { KeyValueStorage } from "../editor/model/keyValueStorage";
import { fail, ok, type MessageRecord, type Result } from "../services/result";
import type { SavedScreenshot } from "../services/commands";
import { HISTORY_FALLBACK_FRAME_STYLE, HISTORY_LIMIT, newestFirst, type HistoryEntry } from "./historyEntry";
import { readHistoryEntries } from "./historyEntryReader";
import {
  isListed,
  keepAside,
  readRecordedEntries,
  readStoredHistory,
  writeHistoryList,
  writeHistorySnapshot,
} from "./historyRecords";

/** Where a new entry's image lives: a file in the history folder, its data URL, or both. */
export interface HistorySource {
  readonly filePath: string | null;
  readonly dataUrl: string | null;
}

export interface AddedEntry {
  readonly entry: HistoryEntry;
  readonly entries: readonly HistoryEntry[];
}

/** The history images in the history folder, for rebuilding entries whose records are lost. */
export interface SavedScreenshots {
  list(): Promise<Result<readonly SavedScreenshot[]>>;
  /** The image as a PNG data URL. */
  load(path: string): Promise<Result<string>>;
}

/** The list after the history folder's images were added to a recovered one, and what to tell the user. */
export interface FilesRecovery {
  readonly entries: readonly HistoryEntry[];
  readonly notice: MessageRecord;
}

export interface HistoryStoreOptions {
  readonly storage: KeyValueStorage;
  /** Where entries are rebuilt from when the stored list cannot be read; without it, from the records alone. */
  readonly savedScreenshots?: SavedScreenshots;
  /** Makes the thumbnail data URL; it falls back to the image itself rather than failing. */
  readonly makeThumbnail: (dataUrl: string) => Promise<string>;
  readonly now?: () => number;
}

function copyEntry(entry: HistoryEntry): HistoryEntry {
  return { ...entry, snapshot: createDocumentSnapshot(entry.snapshot.layers, entry.snapshot.frameStyle) };
}

/**
 * The screenshot-history list in the page's storage (laid out as `historyRecords` describes).
 * A change writes only the records it touches; a refused write returns the error and leaves
 * the caller's list as it was. A list still stored in the older single array is moved into
 * the current layout when it is first read.
 */
/** An entry for a history image that has no record: its size and time, no edits, the fallback frame. */
function fileEntry(file: SavedScreenshot, id: string, thumbnailDataUrl: string): HistoryEntry {
  return {
    id,
    createdAt: file.createdAt,
    thumbnailDataUrl,
    imagePath: file.path,
    imageDataUrl: null,
    width: file.width,
    height: file.height,
    snapshot: createDocumentSnapshot([], HISTORY_FALLBACK_FRAME_STYLE),
  };
}

export function createHistoryStore({ storage, makeThumbnail, savedScreenshots, now = Date.now }: HistoryStoreOptions) {
  // Ids carry a counter that starts again with every page, after the creation time.
  let counter = 0;
  // What the user is told once about a stored list that could not be read.
  let notice: MessageRecord | null = null;
  // A list recovered from its records whose backup is safe: the history folder's images are still to be added.
  let filesToRecover: { readonly backup: string } | null = null;

  function persist(entries: readonly HistoryEntry[]): Result<readonly HistoryEntry[]> {
    const written = writeHistoryList(storage, entries);
    return written.ok ? ok(entries) : written;
  }

  /**
   * An unreadable index: its text is kept aside unchanged, and the list is rebuilt from the
   * entry records still in storage (each names its PNG in the history folder). The rebuilt
   * index is written only once the copy is safe.
   */
  function recover(unreadable: string): HistoryEntry[] {
    const entries = readHistoryEntries(readRecordedEntries(storage)).slice(0, HISTORY_LIMIT);
    const kept = keepAside(storage, unreadable);
    if (!kept.ok) {
      notice = { key: "status.historyUnreadableNotKept", params: { error: kept.error.key } };
      return entries;
    }
    const written = persist(entries);
    if (written.ok && savedScreenshots !== undefined) {
      // The notice waits for the images in the history folder, so it gives the final count.
      filesToRecover = { backup: kept.data };
      return entries;
    }
    notice = written.ok
      ? recoveredNotice(entries.length, kept.data)
      : { key: "status.historyUnreadableNotKept", params: { error: written.error.key } };
    return entries;
  }

  function recoveredNotice(count: number, backup: string): MessageRecord {
    return { key: "status.historyRecovered", params: { count, backup } };
  }

  /**
   * After a recovery: the history folder's images that no entry names become entries of their
   * own (with their size and time, a thumbnail when the image loads), as far as the newest 50
   * reach. The list stored by then is the base, so entries added meanwhile stay.
   */
  async function recoverFromFiles(): Promise<FilesRecovery | null> {
    const pending = filesToRecover;
    filesToRecover = null;
    if (pending === null || savedScreenshots === undefined) return null;
    const listed = await savedScreenshots.list();
    const known = list();
    const named = new Set(known.map((entry) => entry.imagePath));
    const unnamedFiles = (listed.ok ? listed.data : []).filter((file) => !named.has(file.path)).map((file) => {
      counter += 1;
      return { file, entry: fileEntry(file, `hist_${file.createdAt}_${counter}`, "") };
    });
    // Only the images that rank among the newest 50 are loaded for their thumbnails.
    const ranked = new Set(newestFirst([...known, ...unnamedFiles.map((unnamed) => unnamed.entry)]).slice(0, HISTORY_LIMIT));
    const rebuilt: HistoryEntry[] = [];
    for (const { file, entry } of unnamedFiles.filter((unnamed) => ranked.has(unnamed.entry))) {
      const image = await savedScreenshots.load(file.path);
      rebuilt.push(image.ok ? { ...entry, thumbnailDataUrl: await makeThumbnail(image.data) } : entry);
    }
    const rebuiltPaths = new Set(rebuilt.map((entry) => entry.imagePath));
    const current = list().filter((entry) => !rebuiltPaths.has(entry.imagePath));
    const entries = newestFirst([...current, ...rebuilt]).slice(0, HISTORY_LIMIT);
    const written = rebuilt.length === 0 ? ok(entries) : persist(entries);
    // The list rebuilt from the records is stored already: a refused write keeps that one.
    if (!written.ok) return { entries: current, notice: recoveredNotice(current.length, pending.backup) };
    return { entries, notice: recoveredNotice(entries.length, pending.backup) };
  }

  function list(): HistoryEntry[] {
    const stored = readStoredHistory(storage);
    if (stored.unreadable !== null) return recover(stored.unreadable);
    const entries = readHistoryEntries(stored.values);
    // Moved whole or not at all: the old array stays until the new index replaces it.
    if (stored.legacyList) persist(entries);
    return entries;
  }

  function indexOf(id: string, entries: readonly HistoryEntry[]): number {
    return entries.findIndex((entry) => entry.id === id);
  }

  return {
    list,
    recoverFromFiles,

    /** The message about a stored list that could not be read, handed out once. */
    takeNotice(): MessageRecord | null {
      const taken = notice;
      notice = null;
      return taken;
    },

    /** The stored list cut to the newest 50, written back only when it held more. */
    trimToMax(): readonly HistoryEntry[] {
      const entries = list();
      if (entries.length <= HISTORY_LIMIT) return entries;
      const trimmed = persist(entries.slice(0, HISTORY_LIMIT));
      return trimmed.ok ? trimmed.data : entries;
    },

    async add(
      source: HistorySource,
      width: number,
      height: number,
      snapshot: DocumentSnapshot,
      entries: readonly HistoryEntry[],
    ): Promise<Result<AddedEntry>> {
      if (source.filePath === null && source.dataUrl === null) return fail("errors.nothing_to_add_to_history");
      if (source.dataUrl === null) return fail("errors.image_data_is_required_to_build_history_thumbnai");
      const thumbnailDataUrl = await makeThumbnail(source.dataUrl);
      const createdAt = now();
      counter += 1;
      const entry: HistoryEntry = {
        id: `hist_${createdAt}_${counter}`,
        createdAt,
        thumbnailDataUrl,
        imagePath: source.filePath,
        imageDataUrl: source.filePath === null ? source.dataUrl : null,
        width,
        height,
        snapshot: createDocumentSnapshot(snapshot.layers, snapshot.frameStyle),
      };
      const stored = persist(newestFirst([entry, ...entries]).slice(0, HISTORY_LIMIT));
      return stored.ok ? ok({ entry, entries: stored.data }) : stored;
    },

    updateSnapshot(id: string, snapshot: DocumentSnapshot, entries: readonly HistoryEntry[]): Result<readonly HistoryEntry[]> {
      if (indexOf(id, entries) < 0) return fail("errors.history_entry_not_found");
      const copied = createDocumentSnapshot(snapshot.layers, snapshot.frameStyle);
      const updated = entries.map((entry) => (entry.id === id ? { ...entry, snapshot: copied } : entry));
      if (!isListed(storage, id)) return persist(updated);
      const written = writeHistorySnapshot(storage, id, copied);
      return written.ok ? ok(updated) : written;
    },

    remove(id: string, entries: readonly HistoryEntry[]): Result<readonly HistoryEntry[]> {
      if (indexOf(id, entries) < 0) return fail("errors.history_entry_not_found");
      return persist(entries.filter((entry) => entry.id !== id));
    },

    removeMany(ids: readonly string[], entries: readonly HistoryEntry[]): Result<readonly HistoryEntry[]> {
      const removed = new Set(ids);
      return persist(entries.filter((entry) => !removed.has(entry.id)));
    },

    clearAll(): Result<readonly HistoryEntry[]> {
      return persist([]);
    },

    /** A copy of the entry, so changes to it never reach the list. */
    getById(id: string, entries: readonly HistoryEntry[]): Result<HistoryEntry> {
      const entry = entries.find((candidate) => candidate.id === id);
      return entry === undefined ? fail("errors.history_entry_not_found") : ok(copyEntry(entry));
    },
  };
}

export type HistoryStore = ReturnType<typeof createHistoryStore>;
