/**
 * Filling the secret fields of a loaded record, and moving secrets that older records kept
 * inside the stored record into the secret store.
 */

import type { Fields } from "./fieldChecks";
import { decodeSecretFromStorage } from "./secretCodec";
import { readSecretField, SECRET_FIELD_PATHS, withSecretField, type SecretFieldPath } from "./secretFields";
import type { SecretVault } from "./secretVault";
import type { AppSettings } from "./settingsModel";
import { writeStoredJson, type SettingsStorage, type StoredSettings } from "./settingsStorage";

/** The stored record with the given secret fields emptied and everything else as it was. */
function withoutRawSecrets(raw: Fields, paths: readonly SecretFieldPath[]): Fields {
  let result: Record<string, unknown> = { ...raw };
  for (const path of paths) {
    const [outer, inner] = path.split(".") as [string, string | undefined];
    if (inner === undefined) {
      result = { ...result, [outer]: "" };
    } else {
      result = { ...result, [outer]: { ...(result[outer] as Fields), [inner]: "" } };
    }
  }
  return result;
}

async function secretFor(
  vault: SecretVault,
  path: SecretFieldPath,
  storedValue: string,
  migrated: SecretFieldPath[],
): Promise<string> {
  const legacy = decodeSecretFromStorage(storedValue);
  if (legacy === "") return vault.read(path);
  const adopted = await vault.adopt(path, legacy);
  if (adopted.persisted) migrated.push(path);
  return adopted.value;
}

/** The loaded record with its secrets; secrets moved out of the stored record leave it emptied. */
export async function fillSecrets(
  stored: StoredSettings,
  vault: SecretVault,
  storage: SettingsStorage,
): Promise<AppSettings> {
  let settings = stored.settings;
  const migrated: SecretFieldPath[] = [];
  for (const path of SECRET_FIELD_PATHS) {
    const secret = await secretFor(vault, path, readSecretField(stored.settings, path), migrated);
    settings = withSecretField(settings, path, secret);
  }
  // A failed rewrite leaves the old copy in place; the next load moves it again.
  if (migrated.length > 0) writeStoredJson(storage, withoutRawSecrets(stored.raw, migrated));
  return settings;
}
