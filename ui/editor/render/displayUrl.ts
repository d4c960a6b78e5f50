import { decodeBase64 } from "./base64";

/**
 * Data URLs at least this long are loaded through an object URL instead. WebKit gives up on
 * very long data URLs (a 91 MB 8K capture never loads) while the same bytes as a blob load in
 * seconds; shorter ones load as they are.
 */
export const OBJECT_URL_MIN_LENGTH = 8 * 1024 * 1024;
/** Object URLs kept alive at once: the image shown, the one loading and one more. */
const KEPT = 3;

function dataUrlBlob(dataUrl: string): Blob | null {
  const comma = dataUrl.indexOf(",");
  const meta = dataUrl.slice(5, comma);
  if (comma < 0 || !meta.endsWith(";base64")) return null;
  const bytes = decodeBase64(dataUrl.slice(comma + 1));
  if (bytes === null) return null;
  return new Blob([bytes as Uint8Array<ArrayBuffer>], { type: meta.slice(0, -";base64".length) });
}

/**
 * Makes the function that gives the URL to load an image data URL from: the data URL itself when
 * it is shorter than `minLength`, outside the web view, or not Base64; otherwise an object URL of
 * its bytes, the same one for the same data URL while it is among the last few asked for.
 */
export function createDisplayUrls(minLength = OBJECT_URL_MIN_LENGTH): (dataUrl: string) => string {
  const kept = new Map<string, string>();

  function remember(dataUrl: string, objectUrl: string): void {
    kept.set(dataUrl, objectUrl);
    for (const [oldest, url] of kept) {
      if (kept.size <= KEPT) break;
      kept.delete(oldest);
      URL.revokeObjectURL(url);
    }
  }

  return (dataUrl) => {
    if (dataUrl.length < minLength || !dataUrl.startsWith("data:")) return dataUrl;
    if (typeof URL.createObjectURL !== "function") return dataUrl;
    const known = kept.get(dataUrl);
    if (known !== undefined) {
      kept.delete(dataUrl);
      kept.set(dataUrl, known);
      return known;
    }
    const blob = dataUrlBlob(dataUrl);
    if (blob === null) return dataUrl;
    const objectUrl = URL.createObjectURL(blob);
    remember(dataUrl, objectUrl);
    return objectUrl;
  };
}

/** The page's one set of object URLs for long image data URLs. */
export const displayUrl = createDisplayUrls();
