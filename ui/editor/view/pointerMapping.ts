import type { ImagePoint } from "./pendingShape";
import type { Box, Size } from "./viewLayout";

/**
 * The image pixel under a pointer: its position in the overlay box as a fraction of the box,
 * times the image size, clamped to the image and rounded to a whole pixel. Width and height
 * scale independently, so a stretched image still maps exactly.
 */
export function pointerToImagePoint(clientX: number, clientY: number, box: Box, image: Size): ImagePoint {
  const along = (offset: number, boxSize: number, imageSize: number) =>
    boxSize > 0 ? Math.round(Math.min(imageSize, Math.max(0, (offset / boxSize) * imageSize))) : 0;
  return {
    x: along(clientX - box.x, box.width, image.width),
    y: along(clientY - box.y, box.height, image.height),
  };
}
