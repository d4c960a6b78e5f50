/**
 * The clipboard fingerprint: "<width>x<height>:<hash>", a 32-bit FNV-1a-style hash over the
 * size and the decoded RGBA pixels (not the PNG bytes), so the program recognises its own
 * images whatever encoder re-wrote them. Large images are sampled, not read whole.
 */

export const FINGERPRINT_FULL_SCAN_LIMIT = 65536;
export const FINGERPRINT_EDGE_SAMPLE = 2048;

const FNV_OFFSET_BASIS = 2166136261;
const FNV_PRIME = 16777619;

/** Random access to bytes that need not all be in memory (for example still Base64 text). */
export interface ByteReader {
  readonly length: number;
  byteAt(index: number): number;
}

function mix(hash: number, value: number): number {
  return Math.imul((hash ^ value) >>> 0, FNV_PRIME) >>> 0;
}

function readerOf(bytes: Uint8Array | ByteReader): ByteReader {
  if (!(bytes instanceof Uint8Array)) return bytes;
  return { length: bytes.length, byteAt: (index) => bytes[index] ?? 0 };
}

function mixRange(hash: number, bytes: ByteReader, start: number, end: number): number {
  let mixed = hash;
  for (let index = start; index < end; index += 1) mixed = mix(mixed, bytes.byteAt(index));
  return mixed;
}

/** First and last edge bytes, the middle byte, then up to 65536 − 2e evenly spread middle bytes. */
function mixSample(hash: number, bytes: ByteReader): number {
  const length = bytes.length;
  const edge = Math.min(FINGERPRINT_EDGE_SAMPLE, Math.floor(length / 4));
  let mixed = mixRange(hash, bytes, 0, edge);
  mixed = mixRange(mixed, bytes, length - edge, length);
  mixed = mix(mixed, bytes.byteAt(Math.floor(length / 2)));
  const start = edge;
  const span = length - 2 * edge;
  const count = Math.min(Math.max(1, FINGERPRINT_FULL_SCAN_LIMIT - 2 * edge), span);
  const divisor = Math.max(1, count - 1);
  for (let k = 0; k < count; k += 1) mixed = mix(mixed, bytes.byteAt(start + Math.floor((k * (span - 1)) / divisor)));
  return mixed;
}

export function clipboardFingerprint(width: number, height: number, rgba: Uint8Array | ByteReader): string {
  const bytes = readerOf(rgba);
  let hash = mix(mix(mix(FNV_OFFSET_BASIS, width), height), bytes.length);
  hash =
    bytes.length <= FINGERPRINT_FULL_SCAN_LIMIT ? mixRange(hash, bytes, 0, bytes.length) : mixSample(hash, bytes);
  return `${width}x${height}:${hash.toString(16)}`;
}
