import type { FrameGeometry } from "../model/frameGeometry";
import type { FrameStyle } from "../model/frameStyle";

export const WATERMARK = {
  imageHeight: 28,
  imageAlpha: 0.85,
  imageInset: 12,
  textColor: "rgba(255,255,255,0.85)",
  textFont: "600 12px DM Sans, sans-serif",
  textInsetRight: 12,
  textBaselineInset: 14,
} as const;

/**
 * The watermark in the content box's lower right corner, in output pixels whatever the image
 * scale. Image and text are placed independently, so the text lies over a set image.
 */
export function drawWatermark(context: CanvasRenderingContext2D, style: FrameStyle, geometry: FrameGeometry, image: HTMLImageElement | null): void {
  if (!style.showWatermark) return;
  const right = geometry.contentX + geometry.contentWidth;
  const bottom = geometry.contentY + geometry.contentHeight;
  if (image !== null) {
    const width = (WATERMARK.imageHeight * image.naturalWidth) / image.naturalHeight;
    context.save();
    context.globalAlpha = WATERMARK.imageAlpha;
    context.drawImage(image, right - WATERMARK.imageInset - width, bottom - WATERMARK.imageInset - WATERMARK.imageHeight, width, WATERMARK.imageHeight);
    context.restore();
  }
  if (style.watermarkText !== "") {
    context.save();
    context.fillStyle = WATERMARK.textColor;
    context.font = WATERMARK.textFont;
    context.textAlign = "right";
    context.textBaseline = "alphabetic";
    context.fillText(style.watermarkText, right - WATERMARK.textInsetRight, bottom - WATERMARK.textBaselineInset);
    context.restore();
  }
}
