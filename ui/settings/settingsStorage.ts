/** The stored settings record: reading, writing and the key-value storage it lives in. */

import { fail, ok, type Result } from "../services/result";
import { isPlainObject, type Fields } from "./fieldChecks";
import { parseSettings } from "./parseSettings";
import { withoutSecrets } from "./secretFields";
import { SETTINGS_STORAGE_KEY, type AppSettings } from "./settingsModel";

export interface SettingsStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** Storage that lasts as long as the page. */
export function createMemorySettingsStorage(): SettingsStorage {
  const values = new Map<string, string>();
  return {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => {
      values.set(key, value);
    },
  };
}

/** The web view's persistent local storage, or page-long memory where there is none. */
export function defaultSettingsStorage(): SettingsStorage {
  try {
    // Reading the property itself throws where storage is blocked.
    const local = globalThis.localStorage as Storage | undefined;
    if (local !== undefined) return local;
  } catch {
    // fall through to memory
  }
  return createMemorySettingsStorage();
}

function readText(storage: SettingsStorage): string | null {
  try {
    return storage.getItem(SETTINGS_STORAGE_KEY);
  } catch {
    return null;
  }
}

export function hasStoredRecord(storage: SettingsStorage): boolean {
  return readText(storage) !== null;
}

export interface StoredSettings {
  /** The record as stored, for rewriting it without losing anything it carries. */
  readonly raw: Fields;
  /** The validated record, secret fields as found in storage. */
  readonly settings: AppSettings;
}

/** The stored record, or null when there is none or it is unreadable or invalid. */
export function readStoredSettings(storage: SettingsStorage): StoredSettings | null {
  const text = readText(storage);
  if (text === null || text === "") return null;
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  const parsed = parseSettings(raw);
  if (!parsed.ok || !isPlainObject(raw)) return null;
  return { raw, settings: parsed.data };
}

function failureMessage(error: unknown): string {
  const message: unknown = (error as { message?: unknown } | null)?.message;
  return typeof message === "string" && message !== "" ? message : "Failed to persist settings";
}

/** Writes a JSON value under the settings key; a refusal becomes the storage's message. */
export function writeStoredJson(storage: SettingsStorage, value: unknown): Result<void> {
  try {
    storage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify(value));
    return ok(undefined);
  } catch (error) {
    return fail(failureMessage(error));
  }
}

/** Persists the record with every secret field empty: secrets live in the secret store. */
export function writeSettingsRecord(storage: SettingsStorage, settings: AppSettings): Result<void> {
  return writeStoredJson(storage, withoutSecrets(settings));
}
