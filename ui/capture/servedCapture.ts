import { heldImages } from "../editor/render/heldImages";
import { pngHeaderSize } from "../editor/render/pngChunks";
import { fail, ok, type Result } from "../services/result";

/**
 * Where the core serves a capture whose PNG is too large to travel as text: the capture commands
 * then answer this URL instead of the Base64 payload, and pages load the bytes from it.
 */
export const SERVED_CAPTURE_URL_PREFIX = "quillframe://app/captures/";

export function isServedCaptureUrl(text: string): boolean {
  return text.startsWith(SERVED_CAPTURE_URL_PREFIX) && text.length > SERVED_CAPTURE_URL_PREFIX.length;
}

/** Reads a URL's body as a blob; a status other than 2xx is a failure. */
export type BlobFetcher = (url: string) => Promise<Blob>;

const fetchBlob: BlobFetcher = async (url) => {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return response.blob();
};

/** Keeps a fetched capture's bytes in the page and gives the URL they load from. */
export type BlobHolder = (blob: Blob, servedUrl: string) => string;

const holdBlob: BlobHolder = (blob, servedUrl) => heldImages.hold(blob, servedUrl);

/** The bytes a PNG's signature and header take: enough to read its size. */
const PNG_HEADER_BYTES = 24;

/** A finished capture as the editor loads it. */
export interface CaptureImage {
  readonly url: string;
  /** The size its PNG header states, for a capture the core served; null for a data URL. */
  readonly size: { readonly width: number; readonly height: number } | null;
}

/**
 * The URL the editor loads a finished capture from: a data URL as it is; a served capture
 * fetched once from the core and held as a blob, by its object URL (its bytes are never turned
 * into text on the page), with the size its header states. Anything else, or a capture the core
 * no longer serves, is "Failed to load image".
 */
export async function captureImageUrl(
  image: string,
  fetcher: BlobFetcher = fetchBlob,
  hold: BlobHolder = holdBlob,
): Promise<Result<CaptureImage>> {
  if (image.startsWith("data:")) return ok({ url: image, size: null });
  if (!isServedCaptureUrl(image)) return fail("status.failed_to_load_image");
  try {
    const blob = await fetcher(image);
    if (blob.size === 0) return fail("status.failed_to_load_image");
    const size = pngHeaderSize(new Uint8Array(await blob.slice(0, PNG_HEADER_BYTES).arrayBuffer()));
    return ok({ url: hold(blob.type === "image/png" ? blob : new Blob([blob], { type: "image/png" }), image), size });
  } catch {
    return fail("status.failed_to_load_image");
  }
}
