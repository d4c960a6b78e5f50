import type { DocumentSnapshot } from "../editor/model/documentSnapshot";
import { isPlainObject, readJson, writeJson, type KeyValueStorage } from "../editor/model/keyValueStorage";
import { ok, type Result } from "../services/result";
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

export const HISTORY_LAYOUT_VERSION = 2;
const PERSIST_FAILED = "Failed to persist history";

export const historyEntryKey = (id: string) => `${HISTORY_STORAGE_KEY}.entry.${id}`;
export const historySnapshotKey = (id: string) => `${HISTORY_STORAGE_KEY}.snapshot.${id}`;

/** What the storage holds: the entries as stored values (unchecked), and whether it is the old array. */
export interface StoredHistory {
  readonly values: readonly unknown[];
  readonly legacyList: boolean;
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

export function readStoredHistory(storage: KeyValueStorage): StoredHistory {
  const stored = readJson(storage, HISTORY_STORAGE_KEY);
  if (Array.isArray(stored)) return { values: stored, legacyList: true };
  const ids = indexIds(stored) ?? [];
  return { values: ids.map((id) => joinedEntry(storage, id)), legacyList: false };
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
 * written again: their records change only through `writeHistorySnapshot`.
 */
export function writeHistoryList(storage: KeyValueStorage, entries: readonly HistoryEntry[]): Result<void> {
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
