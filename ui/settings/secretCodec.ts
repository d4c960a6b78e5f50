/** Reading secrets that older stored records kept inside the record itself. */

import { SECRET_STORAGE_PREFIX } from "./settingsModel";

// Standard alphabet, padded: the only form older records were written in.
const PADDED_BASE64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

function decodeBase64Utf8(text: string): string {
  if (!PADDED_BASE64.test(text)) return "";
  const bytes = Uint8Array.from(atob(text), (char) => char.charCodeAt(0));
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    // Bytes that are not UTF-8 text cannot be a usable credential.
    return "";
  }
}

/**
 * The secret held by a field of an older stored record: "b64:" + Base64 of the UTF-8 text,
 * or the plain text itself (how the API key and early upload records were written).
 */
export function decodeSecretFromStorage(stored: string): string {
  if (!stored.startsWith(SECRET_STORAGE_PREFIX)) return stored;
  return decodeBase64Utf8(stored.slice(SECRET_STORAGE_PREFIX.length));
}
