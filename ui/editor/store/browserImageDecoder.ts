import { fail, ok, type Result } from "../../services/result";
import type { ImageSize } from "./ports";
import { displayUrl } from "../render/displayUrl";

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
  return width > 0 && height > 0 ? ok({ width, height }) : fail("status.failed_to_load_image");
}
