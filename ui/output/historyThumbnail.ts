import { HISTORY_THUMBNAIL_MAX } from "./historyEntry";
import { displayUrl } from "../editor/render/displayUrl";

export const HISTORY_THUMBNAIL_QUALITY = 0.72;

/** The thumbnail's size: scaled down (never up) to fit 160 × 160, at least 1 × 1. */
export function thumbnailSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, HISTORY_THUMBNAIL_MAX / width, HISTORY_THUMBNAIL_MAX / height);
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/**
 * A JPEG thumbnail of the image (quality 0.72). When the image cannot be loaded or drawn the
 * image's own data URL stands in, so an entry is never lost for want of a thumbnail.
 */
export async function makeHistoryThumbnail(dataUrl: string): Promise<string> {
  try {
    const image = new Image();
    image.src = displayUrl(dataUrl);
    await image.decode();
    const size = thumbnailSize(image.naturalWidth, image.naturalHeight);
    const canvas = document.createElement("canvas");
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext("2d");
    if (context === null) return dataUrl;
    context.drawImage(image, 0, 0, size.width, size.height);
    return canvas.toDataURL("image/jpeg", HISTORY_THUMBNAIL_QUALITY);
  } catch {
    return dataUrl;
  }
}
