import type { DocumentSnapshot } from "../editor/model/documentSnapshot";
import { isPlainObject, readJson, storedKeys, writeJson, type KeyValueStorage } from "../editor/model/keyValueStorage";
import { fail, ok, type Result } from "../services/result";
import { HISTORY_STORAGE_KEY, orderedEntry, type HistoryEntry } from "./historyEntry";

// The history lives in storage as one small index and two records per entry, so that a change
// writes only what changed: an edit rewrites one entry's snapshot, a new capture adds its two
// records and rewrites the index of ids.
//
//   "quillframe.history"                   {"version": 2, "ids": [newest first]}
//   "quillframe.history.entry.<id>"        the entry without its snapshot
//   "quillframe.history.snapshot.<id>"     the entry's layers and frame style
//
// Older versions kept every entry, snapshot included, in one array under "quillframe.history";
// that array is still read, and the next write moves it into this layout.
//
// An index that cannot be read (cut short, overwritten with something else) is never simply
// replaced: its text is first kept, unchanged, under "quillframe.history.backup" (".2", ".3"…
// when an earlier, different backup is there), and the list is rebuilt from the entry records.

export const HISTORY_LAYOUT_VERSION = 2;
const PERSIST_FAILED = "Failed to persist history";

const ENTRY_KEY_PREFIX = `${HISTORY_STORAGE_KEY}.entry.`;
const BACKUP_KEY = `${HISTORY_STORAGE_KEY}.backup`;

export const historyEntryKey = (id: string) => `${ENTRY_KEY_PREFIX}${id}`;
export const historySnapshotKey = (id: string) => `${HISTORY_STORAGE_KEY}.snapshot.${id}`;

/** What the storage holds: the entries as stored values (unchecked), and whether it is the old array. */
export interface StoredHistory {
  readonly values: readonly unknown[];
  readonly legacyList: boolean;
  /** The text under the index key when it is there but neither an index nor the older array. */
  readonly unreadable: string | null;
}

/** The ids of the index, or null when the key holds no index of this layout. */
function indexIds(stored: unknown): string[] | null {
  if (!isPlainObject(stored) || stored.version !== HISTORY_LAYOUT_VERSION || !Array.isArray(stored.ids)) return null;
  return stored.ids.filter((id): id is string => typeof id === "string");
}

/** One entry's two records joined back into the stored form; null when its entry record is missing or not its own. */
function joinedEntry(storage: KeyValueStorage, id: string): unknown {
  const entry = readJson(storage, historyEntryKey(id));
  if (!isPlainObject(entry) || entry.id !== id) return null;
  return { ...entry, snapshot: readJson(storage, historySnapshotKey(id)) };
}

function rawIndex(storage: KeyValueStorage): string | null {
  try {
    return storage.getItem(HISTORY_STORAGE_KEY);
  } catch {
    return null;
  }
}

/** The index key's text when something is stored there that cannot be read as a history list. */
function unreadableIndex(storage: KeyValueStorage): string | null {
  const raw = rawIndex(storage);
  if (raw === null || raw === "") return null;
  const stored = readJson(storage, HISTORY_STORAGE_KEY);
  return Array.isArray(stored) || indexIds(stored) !== null ? null : raw;
}

export function readStoredHistory(storage: KeyValueStorage): StoredHistory {
  const stored = readJson(storage, HISTORY_STORAGE_KEY);
  if (Array.isArray(stored)) return { values: stored, legacyList: true, unreadable: null };
  const ids = indexIds(stored) ?? [];
  return { values: ids.map((id) => joinedEntry(storage, id)), legacyList: false, unreadable: unreadableIndex(storage) };
}

/** Every entry whose records are still in storage, listed or not (unchecked, in no order). */
export function readRecordedEntries(storage: KeyValueStorage): unknown[] {
  return storedKeys(storage)
    .filter((key) => key.startsWith(ENTRY_KEY_PREFIX))
    .map((key) => joinedEntry(storage, key.slice(ENTRY_KEY_PREFIX.length)));
}

/**
 * Keeps `text` unchanged under a backup key: the one already holding the same text, else the
 * first free one. Returns that key, or the storage's message when the copy cannot be written.
 */
export function keepAside(storage: KeyValueStorage, text: string): Result<string> {
  for (let attempt = 1; ; attempt += 1) {
    const key = attempt === 1 ? BACKUP_KEY : `${BACKUP_KEY}.${attempt}`;
    let held: string | null;
    try {
      held = storage.getItem(key);
    } catch {
      held = null;
    }
    if (held === text) return ok(key);
    if (held !== null) continue;
    try {
      storage.setItem(key, text);
      return ok(key);
    } catch (error) {
      const message = error instanceof Error ? error.message : "";
      return fail(message === "" ? PERSIST_FAILED : message);
    }
  }
}

function entryRecord(entry: HistoryEntry): Omit<HistoryEntry, "snapshot"> {
  const { snapshot: _snapshot, ...rest } = orderedEntry(entry);
  return rest;
}

export function writeHistorySnapshot(storage: KeyValueStorage, id: string, snapshot: DocumentSnapshot): Result<void> {
  return writeJson(storage, historySnapshotKey(id), snapshot, PERSIST_FAILED);
}

function forget(storage: KeyValueStorage, id: string): void {
  try {
    storage.removeItem?.(historyEntryKey(id));
    storage.removeItem?.(historySnapshotKey(id));
  } catch {
    // A record that cannot be removed is no longer listed; it is only space.
  }
}

/**
 * Makes the stored list `entries`: the records of entries the index does not list yet are
 * written first, then the index, and only then are the records of dropped entries removed,
 * so a write refused part-way leaves the list as it was. Entries already listed are not
 * written again: their records change only through `writeHistorySnapshot`. An unreadable index
 * is kept aside first; when that copy cannot be written nothing is written at all.
 */
export function writeHistoryList(storage: KeyValueStorage, entries: readonly HistoryEntry[]): Result<void> {
  const unreadable = unreadableIndex(storage);
  if (unreadable !== null) {
    const kept = keepAside(storage, unreadable);
    if (!kept.ok) return kept;
  }
  const before = new Set(indexIds(readJson(storage, HISTORY_STORAGE_KEY)) ?? []);
  for (const entry of entries) {
    if (before.has(entry.id)) continue;
    const written = writeJson(storage, historyEntryKey(entry.id), entryRecord(entry), PERSIST_FAILED);
    if (!written.ok) return written;
    const snapshot = writeHistorySnapshot(storage, entry.id, entry.snapshot);
    if (!snapshot.ok) return snapshot;
  }
  const index = writeJson(storage, HISTORY_STORAGE_KEY, { version: HISTORY_LAYOUT_VERSION, ids: entries.map((entry) => entry.id) }, PERSIST_FAILED);
  if (!index.ok) return index;
  const kept = new Set(entries.map((entry) => entry.id));
  for (const id of before) if (!kept.has(id)) forget(storage, id);
  return ok(undefined);
}

/** True when the stored index lists `id`, so that its snapshot record is the one read back. */
export function isListed(storage: KeyValueStorage, id: string): boolean {
  return indexIds(readJson(storage, HISTORY_STORAGE_KEY))?.includes(id) === true;
}
