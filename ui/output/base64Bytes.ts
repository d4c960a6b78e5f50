import type { ByteReader } from "./clipboardFingerprint";

const STANDARD_BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;
const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const SYMBOL_VALUES = new Map([...ALPHABET].map((symbol, value) => [symbol.charCodeAt(0), value]));

/** True for standard, padded Base64 (the form the core reads and writes). */
export function isStandardBase64(text: string): boolean {
  return text.length % 4 === 0 && STANDARD_BASE64.test(text);
}

/**
 * Reads single bytes out of Base64 text without decoding the rest, so a fingerprint of a large
 * image touches only its sampled bytes. Null when the text is not standard Base64.
 */
export function base64ByteReader(text: string): ByteReader | null {
  if (!isStandardBase64(text)) return null;
  const padding = text.endsWith("==") ? 2 : text.endsWith("=") ? 1 : 0;
  const length = (text.length / 4) * 3 - padding;
  return {
    length,
    byteAt(index) {
      const group = Math.floor(index / 3) * 4;
      let bits = 0;
      for (let offset = 0; offset < 4; offset += 1) {
        bits = (bits << 6) | (SYMBOL_VALUES.get(text.charCodeAt(group + offset)) ?? 0);
      }
      return (bits >>> (16 - 8 * (index % 3))) & 0xff;
    },
  };
}
