import { fail, ok, type Result } from "../../services/result";

/** The page's persistent key-value storage, handed in so the model never reaches for globals. */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  /** Drops a key; storages without it keep what they hold. */
  removeItem?(key: string): void;
}

/** Storage that lasts as long as the page; stands in where no persistent storage exists. */
export function createMemoryStorage(initial: Readonly<Record<string, string>> = {}): KeyValueStorage {
  const values = new Map(Object.entries(initial));
  return {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => {
      values.set(key, value);
    },
    removeItem: (key) => {
      values.delete(key);
    },
  };
}

/** The parsed JSON under a key; a missing value, a storage failure or broken JSON read as undefined. */
export function readJson(storage: KeyValueStorage, key: string): unknown {
  try {
    const text = storage.getItem(key);
    return text === null || text === "" ? undefined : (JSON.parse(text) as unknown);
  } catch {
    return undefined;
  }
}

/** Writes a value as JSON; a refused write returns the storage's own message, else the fallback. */
export function writeJson(storage: KeyValueStorage, key: string, value: unknown, fallbackMessage: string): Result<void> {
  try {
    storage.setItem(key, JSON.stringify(value));
    return ok(undefined);
  } catch (error) {
    const message = error instanceof Error ? error.message : "";
    return fail(message === "" ? fallbackMessage : message);
  }
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
