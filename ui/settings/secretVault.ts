/**
 * Where the settings' secrets live: the desktop secret store while it answers, otherwise a
 * map that lasts as long as the page. Nothing here ever throws, logs or reports a secret.
 */

import type { MessageRecord } from "../services/result";
import type { SecretFieldPath } from "./secretFields";
import type { SecretStore } from "./secretStore";

export const SECRET_STORE_UNAVAILABLE_NOTICE: MessageRecord = { key: "status.secretStoreUnavailable" };

/** Secrets kept for the running page when no secret store can hold them. */
const pageSecrets = new Map<SecretFieldPath, string>();

export interface SecretVault {
  /** The secret of a field; an empty text when there is none or it cannot be read. */
  read(path: SecretFieldPath): Promise<string>;
  /** Keeps the secret; an empty value removes it. */
  write(path: SecretFieldPath, value: string): Promise<void>;
  /**
   * Takes over a secret found inside an older stored record. Resolves with the value to use
   * and whether the secret store now holds it (only then may the stored record drop it).
   */
  adopt(path: SecretFieldPath, value: string): Promise<{ value: string; persisted: boolean }>;
  /** The notice that secrets are not being persisted, the first time only. */
  takeNotice(): MessageRecord | null;
}

export function createSecretVault(
  resolveStore: () => SecretStore | null,
  memory: Map<SecretFieldPath, string> = pageSecrets,
): SecretVault {
  let store: SecretStore | null | undefined;
  let storeFailed = false;
  let noticeDue = false;
  let noticeTaken = false;

  // Once the store has refused a call it is not asked again for the rest of the page, so
  // secrets never end up split between the store and memory.
  const activeStore = (): SecretStore | null => {
    if (store === undefined) store = resolveStore();
    return storeFailed ? null : store;
  };
  const storeRefused = (): void => {
    storeFailed = true;
    noticeDue = true;
  };
  const keepInMemory = (path: SecretFieldPath, value: string): void => {
    memory.set(path, value);
    if (value !== "") noticeDue = true;
  };

  return {
    async read(path) {
      const active = activeStore();
      if (active !== null) {
        try {
          const stored: unknown = await active.get(path);
          return typeof stored === "string" ? stored : "";
        } catch {
          storeRefused();
        }
      }
      return memory.get(path) ?? "";
    },

    async write(path, value) {
      const active = activeStore();
      if (active !== null) {
        try {
          await (value === "" ? active.delete(path) : active.set(path, value));
          return;
        } catch {
          storeRefused();
        }
      }
      keepInMemory(path, value);
    },

    async adopt(path, value) {
      const active = activeStore();
      if (active !== null) {
        try {
          await active.set(path, value);
          return { value, persisted: true };
        } catch {
          storeRefused();
        }
      }
      // A value set during this page is newer than the one left in the stored record.
      const current = memory.get(path);
      if (current !== undefined) return { value: current, persisted: false };
      keepInMemory(path, value);
      return { value, persisted: false };
    },

    takeNotice() {
      if (!noticeDue || noticeTaken) return null;
      noticeTaken = true;
      return SECRET_STORE_UNAVAILABLE_NOTICE;
    },
  };
}
