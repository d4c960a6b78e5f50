/**
 * The desktop secret store (freedesktop Secret Service), reached through the core's
 * "secrets" shell service. Entries are identified by the dotted path of a settings field;
 * the core files them under the attribute "quillframe.settings" with that path.
 */

import { pageChannel } from "../services/coreChannel";

export interface SecretStore {
  /** The stored secret, or null when there is no entry. */
  get(key: string): Promise<string | null>;
  /** Stores the secret; an empty value removes the entry. */
  set(key: string, value: string): Promise<void>;
  delete(key: string): Promise<void>;
}

const shellSecretStore: SecretStore = {
  async get(key) {
    return pageChannel.invoke("plugin:secrets|get", { key });
  },
  async set(key, value) {
    await pageChannel.invoke("plugin:secrets|set", { key, value });
  },
  async delete(key) {
    await pageChannel.invoke("plugin:secrets|delete", { key });
  },
};

/** The secret store of the desktop shell, or null in a plain browser where there is none. */
export function desktopSecretStore(): SecretStore | null {
  return pageChannel.isDesktopShell() ? shellSecretStore : null;
}
