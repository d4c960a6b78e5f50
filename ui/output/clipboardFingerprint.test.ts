import { base64ByteReader } from "./base64Bytes";
import { clipboardFingerprint, FINGERPRINT_EDGE_SAMPLE, FINGERPRINT_FULL_SCAN_LIMIT } from "./clipboardFingerprint";

/** The sampling rule written out plainly: list the indices, then hash with BigInt arithmetic. */
function sampledIndices(length: number): number[] {
  if (length <= 65536) return Array.from({ length }, (_, index) => index);
  const e = Math.min(2048, Math.floor(length / 4));
  const indices: number[] = [];
  for (let index = 0; index < e; index += 1) indices.push(index);
  for (let index = length - e; index < length; index += 1) indices.push(index);
  indices.push(Math.floor(length / 2));
  const p = length - 2 * e;
  const m = Math.min(Math.max(1, 65536 - 2 * e), p);
  for (let k = 0; k < m; k += 1) indices.push(e + Math.floor((k * (p - 1)) / Math.max(1, m - 1)));
  return indices;
}

function referenceFingerprint(width: number, height: number, bytes: Uint8Array): string {
  let hash = 2166136261n;
  const mix = (value: number) => {
    hash = ((hash ^ BigInt(value)) * 16777619n) % 2n ** 32n;
  };
  mix(width);
  mix(height);
  mix(bytes.length);
  for (const index of sampledIndices(bytes.length)) mix(bytes[index] ?? -1);
  return `${width}x${height}:${hash.toString(16)}`;
}

function patternedBytes(length: number, seed: number): Uint8Array {
  const bytes = new Uint8Array(length);
  let state = seed;
  for (let index = 0; index < length; index += 1) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    bytes[index] = state >>> 24;
  }
  return bytes;
}

describe("clipboardFingerprint", () => {
  it("hashes a 1 × 1 image byte by byte", () => {
    // Worked by hand: mix 1, 1, 4, then the bytes 255, 0, 0, 255.
    let hash = 2166136261;
    for (const value of [1, 1, 4, 255, 0, 0, 255]) hash = Math.imul((hash ^ value) >>> 0, 16777619) >>> 0;
    const fingerprint = clipboardFingerprint(1, 1, new Uint8Array([255, 0, 0, 255]));
    expect(fingerprint).toBe(`1x1:${hash.toString(16)}`);
    expect(fingerprint).toBe(referenceFingerprint(1, 1, new Uint8Array([255, 0, 0, 255])));
  });

  it("writes the hash in lower-case hex without leading zeros", () => {
    for (let seed = 0; seed < 200; seed += 1) {
      const fingerprint = clipboardFingerprint(2, 1, patternedBytes(8, seed));
      expect(fingerprint).toMatch(/^2x1:[1-9a-f][0-9a-f]{0,7}$|^2x1:0$/);
    }
  });

  it.each([
    ["exactly at the full-scan limit", 128, 128],
    ["one pixel past the limit", 16385, 1],
    ["just past the limit (edge = L/4 region)", 4097, 4],
    ["a full-HD capture", 1920, 1080],
    ["an odd size", 1021, 767],
  ])("matches the plain reading of the sampling rule for %s", (_name, width, height) => {
    const bytes = patternedBytes(width * height * 4, width + height);
    expect(clipboardFingerprint(width, height, bytes)).toBe(referenceFingerprint(width, height, bytes));
  });

  it("reads at most 2 × 2048 edge bytes, the middle byte and 65536 − 2e spread bytes of a large image", () => {
    const length = 1920 * 1080 * 4;
    const read = new Set<number>();
    let reads = 0;
    const bytes = patternedBytes(length, 7);
    clipboardFingerprint(1920, 1080, {
      length,
      byteAt(index) {
        reads += 1;
        read.add(index);
        return bytes[index] ?? 0;
      },
    });
    expect(reads).toBe(2 * FINGERPRINT_EDGE_SAMPLE + 1 + (FINGERPRINT_FULL_SCAN_LIMIT - 2 * FINGERPRINT_EDGE_SAMPLE));
    expect(read.has(0) && read.has(length - 1) && read.has(length / 2)).toBe(true);
  });

  it("notices a changed sampled byte and the size, but is blind to unsampled middle bytes", () => {
    const bytes = patternedBytes(1920 * 1080 * 4, 3);
    const original = clipboardFingerprint(1920, 1080, bytes);
    const changedEdge = bytes.slice();
    changedEdge[5] = (changedEdge[5] ?? 0) ^ 1;
    expect(clipboardFingerprint(1920, 1080, changedEdge)).not.toBe(original);
    expect(clipboardFingerprint(1080, 1920, bytes)).not.toBe(original);
    const sampled = new Set(sampledIndices(bytes.length));
    const unsampled = [...Array(10000).keys()].map((k) => 5000 + k).find((index) => !sampled.has(index)) ?? -1;
    const changedGap = bytes.slice();
    changedGap[unsampled] = (changedGap[unsampled] ?? 0) ^ 1;
    expect(clipboardFingerprint(1920, 1080, changedGap)).toBe(original);
  });

  it("gives the same fingerprint from Base64 text read lazily as from the decoded bytes", () => {
    for (const length of [0, 1, 2, 3, 4, 40, 65537 * 4 + 2]) {
      const bytes = patternedBytes(length, length);
      const reader = base64ByteReader(Buffer.from(bytes).toString("base64"));
      expect(reader?.length).toBe(length);
      expect(clipboardFingerprint(3, 5, reader ?? new Uint8Array())).toBe(clipboardFingerprint(3, 5, bytes));
    }
  });

  it("refuses text that is not standard Base64", () => {
    for (const text of ["abc", "ab-_", "a b=", "====", "QQ=A"]) expect(base64ByteReader(text)).toBeNull();
  });
});
