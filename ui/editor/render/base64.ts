/** Standard Base64 (RFC 4648, padded) to and from bytes, in the web view and in Node alike. */

const CHUNK = 0x8000;

// The web view has native Base64 on Uint8Array (far faster on multi-megabyte PNGs); Node 20
// does not, so the portable forms remain.
interface NativeBase64 {
  fromBase64?: (text: string) => Uint8Array;
}
interface NativeBytes {
  toBase64?: () => string;
}
const native = Uint8Array as unknown as NativeBase64;

function decodePortable(text: string): Uint8Array | null {
  let binary: string;
  try {
    binary = atob(text);
  } catch {
    return null;
  }
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

/** The bytes of a Base64 text, or null when it is not valid Base64. */
export function decodeBase64(text: string): Uint8Array | null {
  if (native.fromBase64 === undefined) return decodePortable(text);
  try {
    // atob accepts ASCII whitespace anywhere; so does the portable path, and so must this one.
    return native.fromBase64(text.replace(/[\t\n\f\r ]/g, ""));
  } catch {
    return null;
  }
}

export function encodeBase64(bytes: Uint8Array): string {
  const toBase64 = (bytes as unknown as NativeBytes).toBase64;
  if (toBase64 !== undefined) return toBase64.call(bytes);
  let binary = "";
  for (let start = 0; start < bytes.length; start += CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(start, start + CHUNK));
  }
  return btoa(binary);
}
