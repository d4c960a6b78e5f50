/**
 * Decodes a capture off the page's thread before it is first painted, so the frame that shows it
 * need not wait for the decoder. Null where the page cannot decode that way or the image fails to
 * decode: the caller then shows the image the usual way, which reports a failure as it always does.
 */
export async function decodeAhead(src: string): Promise<ImageBitmap | null> {
  if (typeof createImageBitmap !== "function" || typeof fetch !== "function") return null;
  try {
    const bytes = await (await fetch(src)).blob();
    return await createImageBitmap(bytes);
  } catch {
    return null;
  }
}
