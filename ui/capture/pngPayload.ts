import { isServedCaptureUrl } from "./servedCapture";

/** The prefix that turns a PNG payload (bare Base64) into a PNG data URL. */
export const PNG_DATA_URL_PREFIX = "data:image/png;base64,";

/**
 * A 1 × 1 opaque white PNG: the capture used outside the desktop shell, where there is no
 * core to take a real one (a page opened in a plain browser during development).
 */
export const PLACEHOLDER_PNG_BASE64 =
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4//8/AAX+Av4N70a4AAAAAElFTkSuQmCC";

/**
 * The payload as a URL an image loads from: Base64 becomes a data URL; a data URL, or the URL the
 * core serves a large capture at, is kept as it is.
 */
export function toPngDataUrl(payload: string): string {
  return payload.startsWith("data:") || isServedCaptureUrl(payload) ? payload : PNG_DATA_URL_PREFIX + payload;
}

/** The bare payload of a PNG data URL, as commands take it. */
export function stripPngDataUrlPrefix(dataUrl: string): string {
  return dataUrl.startsWith(PNG_DATA_URL_PREFIX) ? dataUrl.slice(PNG_DATA_URL_PREFIX.length) : dataUrl;
}
