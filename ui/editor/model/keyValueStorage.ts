import { fail, ok, type Result } from "../../services/result";

/** The page's persistent key-value storage, handed in so the model never reaches for globals. */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  /** Drops a key; storages without it keep what they hold. */
  removeItem?(key: string): void;
  /** The number of keys and the key at an index, where the storage can list what it holds. */
  readonly length?: number;
  key?(index: number): string | null;
}

/** Every key the storage holds, or none where it cannot list them. */
export function storedKeys(storage: KeyValueStorage): string[] {
  try {
    const count = storage.length ?? 0;
    const keys: string[] = [];
    for (let index = 0; index < count; index += 1) {
      const key = storage.key?.(index) ?? null;
      if (key !== null) keys.push(key);
    }
    return keys;
  } catch {
    return [];
  }
}

/** Storage that lasts as long as the page; stands in where no persistent storage exists. */
export function createMemoryStorage(initial: Readonly<Record<string, string>> = {}): KeyValueStorage {
  const values = new Map(Object.entries(initial));
  return {
    get length() {
      return values.size;
    },
    key: (index) => [...values.keys()][index] ?? null,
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
