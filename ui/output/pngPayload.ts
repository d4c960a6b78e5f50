import { fail, ok, type Result } from "../services/result";

/** A PNG payload long enough to hold at least the PNG signature's Base64. */
export function validatePngBase64(pngBase64: string | null | undefined): Result<true> {
  return typeof pngBase64 === "string" && pngBase64.length >= 8 ? ok(true) : fail("errors.invalid_png_payload");
}

const PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";
// An empty IEND chunk: length 0, type "IEND" and its CRC. Every complete PNG ends with it.
const PNG_END = "\0\0\0\0IEND\xae\x42\x60\x82";

function decodedBase64(text: string): string | null {
  try {
    return atob(text);
  } catch {
    return null;
  }
}

/**
 * True when a PNG data URL holds a whole PNG file: the signature at the start and the closing
 * IEND chunk at the end. A file cut short (a disk that filled up, a copy that stopped) fails,
 * where a browser would quietly draw nothing or half an image.
 */
export function isCompletePngDataUrl(dataUrl: string): boolean {
  const comma = dataUrl.indexOf(",");
  if (comma < 0) return false;
  const payload = dataUrl.slice(comma + 1).trim();
  if (payload.length < 32 || payload.length % 4 !== 0) return false;
  const head = decodedBase64(payload.slice(0, 12));
  const tail = decodedBase64(payload.slice(-24));
  return head !== null && tail !== null && head.startsWith(PNG_SIGNATURE) && tail.endsWith(PNG_END);
}
