import { fail, ok, type Result } from "../../services/result";
import type { ImageSize } from "./ports";
import { displayUrl } from "../render/displayUrl";

/**
 * The image loaded last, kept alive: the web view shares a loaded image between elements that
 * show the same URL while one of them lives, so the editor's screenshot element takes it from
 * here instead of reading a large capture's bytes a second time.
 */
const kept: { lastLoaded: HTMLImageElement | null } = { lastLoaded: null };

/** Loads an image element from `url`; false when the web view cannot read it as an image. */
function loadElement(image: HTMLImageElement, url: string): Promise<boolean> {
  return new Promise((resolve) => {
    image.onload = () => resolve(true);
    image.onerror = () => resolve(false);
    image.src = url;
  });
}

/**
 * Loads an image data URL in the web view and reports its natural size. Its pixels are decoded
 * as the editor first paints it: decoding them here too would double a large capture's wait.
 */
export async function decodeImageDataUrl(dataUrl: string): Promise<Result<ImageSize>> {
  const image = new Image();
  if (!(await loadElement(image, displayUrl(dataUrl)))) return fail("status.failed_to_load_image");
  const { naturalWidth: width, naturalHeight: height } = image;
  if (!(width > 0 && height > 0)) return fail("status.failed_to_load_image");
  kept.lastLoaded = image;
  return ok({ width, height });
}
