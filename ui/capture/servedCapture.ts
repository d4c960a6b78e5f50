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

function blobDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("read failed"));
    reader.readAsDataURL(blob);
  });
}

/**
 * The image data URL of a finished capture: a data URL as it is; a served capture fetched once
 * from the core and read as a PNG data URL. Anything else, or a capture the core no longer
 * serves, is "Failed to load image".
 */
export async function captureImageDataUrl(
  image: string,
  fetcher: BlobFetcher = fetchBlob,
  readDataUrl: (blob: Blob) => Promise<string> = blobDataUrl,
): Promise<Result<string>> {
  if (image.startsWith("data:")) return ok(image);
  if (!isServedCaptureUrl(image)) return fail("status.failed_to_load_image");
  try {
    const blob = await fetcher(image);
    if (blob.size === 0) return fail("status.failed_to_load_image");
    return ok(await readDataUrl(blob.type === "image/png" ? blob : new Blob([blob], { type: "image/png" })));
  } catch {
    return fail("status.failed_to_load_image");
  }
}
