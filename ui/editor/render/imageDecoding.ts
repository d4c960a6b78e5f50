import { displayUrl } from "./displayUrl";

/** Decodes an image data URL in the web view; null when it cannot be decoded or has no size. */
export async function decodeImageElement(dataUrl: string): Promise<HTMLImageElement | null> {
  const image = new Image();
  image.src = displayUrl(dataUrl);
  try {
    await image.decode();
  } catch {
    return null;
  }
  return image.naturalWidth > 0 && image.naturalHeight > 0 ? image : null;
}
