import { createMemoryStorage, type KeyValueStorage } from "../model/keyValueStorage";

/** The web view's persistent storage, or page-long memory where it is missing or blocked. */
export function resolveBrowserStorage(): KeyValueStorage {
  try {
    // Reading the property itself throws where storage is blocked.
    const local = globalThis.localStorage as Storage | undefined;
    if (local !== undefined) return local;
  } catch {
    // fall through to memory
  }
  return createMemoryStorage();
}
