import { fail, ok, type Result } from "../../services/result";
import type { ImageSize } from "./ports";
import { displayUrl } from "../render/displayUrl";

/** Decodes an image data URL in the web view and reports its natural size. */
export async function decodeImageDataUrl(dataUrl: string): Promise<Result<ImageSize>> {
  const image = new Image();
  image.src = displayUrl(dataUrl);
  try {
    await image.decode();
  } catch {
    return fail("status.failed_to_load_image");
  }
  const { naturalWidth: width, naturalHeight: height } = image;
  return width > 0 && height > 0 ? ok({ width, height }) : fail("status.failed_to_load_image");
}
