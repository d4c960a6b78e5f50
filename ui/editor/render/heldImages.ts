/**
 * Object URLs of large captures the page holds as blobs, each with the URL the core served its
 * bytes at: the editor shows and decodes the blob without ever reading it as text, and the core
 * can be asked to write the bytes it served instead of being sent them back.
 */
export interface HeldImages {
  /** An object URL of `blob`, remembered as the capture the core serves at `servedUrl`. */
  hold(blob: Blob, servedUrl: string): string;
  /** The URL the core served the bytes behind `url` at, or null for any other URL. */
  servedUrlOf(url: string): string | null;
}

export function createHeldImages(createObjectUrl: (blob: Blob) => string = (blob) => URL.createObjectURL(blob)): HeldImages {
  const served = new Map<string, string>();
  return {
    hold(blob, servedUrl) {
      const url = createObjectUrl(blob);
      served.set(url, servedUrl);
      return url;
    },
    servedUrlOf: (url) => served.get(url) ?? null,
  };
}

/** The page's one set of held captures. */
export const heldImages = createHeldImages();
