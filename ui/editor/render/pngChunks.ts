import { decodeBase64, encodeBase64 } from "./base64";

export const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10] as const;
/** Chunks an exported PNG keeps: the critical ones and transparency. */
export const KEPT_PNG_CHUNKS = ["IHDR", "PLTE", "IDAT", "IEND", "tRNS"] as const;

export const PNG_DATA_URL_PREFIX = "data:image/png;base64,";
const PNG_DATA_URL_PATTERN = /^data:image\/png;base64,/i;
const CHUNK_OVERHEAD = 12;

function hasSignature(bytes: Uint8Array): boolean {
  return bytes.length >= PNG_SIGNATURE.length && PNG_SIGNATURE.every((value, index) => bytes[index] === value);
}

function chunkType(bytes: Uint8Array, offset: number): string {
  return String.fromCharCode(...bytes.subarray(offset + 4, offset + 8));
}

function chunkLength(bytes: Uint8Array, offset: number): number {
  return new DataView(bytes.buffer, bytes.byteOffset + offset, 4).getUint32(0);
}

/**
 * The PNG with every chunk dropped that is not critical or transparency: no gamma, colour
 * profile, physical size, text or time. A truncated chunk ends the walk; so does IEND.
 */
export function keepEssentialChunks(bytes: Uint8Array): Uint8Array {
  if (!hasSignature(bytes)) return bytes;
  const kept: Uint8Array[] = [bytes.subarray(0, PNG_SIGNATURE.length)];
  let offset: number = PNG_SIGNATURE.length;
  while (bytes.length - offset >= CHUNK_OVERHEAD) {
    const end = offset + CHUNK_OVERHEAD + chunkLength(bytes, offset);
    if (end > bytes.length) break;
    const type = chunkType(bytes, offset);
    if ((KEPT_PNG_CHUNKS as readonly string[]).includes(type)) kept.push(bytes.subarray(offset, end));
    if (type === "IEND") break;
    offset = end;
  }
  const output = new Uint8Array(kept.reduce((total, part) => total + part.length, 0));
  let at = 0;
  for (const part of kept) {
    output.set(part, at);
    at += part.length;
  }
  return output;
}

/**
 * Applies `keepEssentialChunks` to a PNG data URL. Text that is not a PNG data URL with valid
 * Base64 comes back unchanged; bytes that are no PNG come back re-encoded as they are.
 */
export function stripPngDataUrl(dataUrl: string): string {
  const text = dataUrl.trim();
  if (!PNG_DATA_URL_PATTERN.test(text)) return dataUrl;
  const bytes = decodeBase64(text.slice(PNG_DATA_URL_PREFIX.length));
  if (bytes === null) return dataUrl;
  return PNG_DATA_URL_PREFIX + encodeBase64(keepEssentialChunks(bytes));
}

/**
 * The width and height a PNG's header states, from its first bytes (signature and IHDR); null
 * when they are not a PNG's or state no size.
 */
export function pngHeaderSize(bytes: Uint8Array): { width: number; height: number } | null {
  const at = PNG_SIGNATURE.length;
  // The chunk's length and type, then the width and height: its CRC need not be read.
  if (!hasSignature(bytes) || bytes.length < at + 16) return null;
  if (chunkType(bytes, at) !== "IHDR" || chunkLength(bytes, at) !== 13) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset + at + 8, 8);
  const width = view.getUint32(0);
  const height = view.getUint32(4);
  return width > 0 && height > 0 ? { width, height } : null;
}
