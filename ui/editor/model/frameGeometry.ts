import { fail, ok, type Result } from "../../services/result";
import { FRAME_STYLE_RANGES, aspectRatioValue, type FrameStyle, type NumericFrameField } from "./frameStyle";

/** Where the screenshot sits in the framed picture, in output pixels. */
export interface FrameGeometry {
  readonly outerWidth: number;
  readonly outerHeight: number;
  readonly contentX: number;
  readonly contentY: number;
  readonly contentWidth: number;
  readonly contentHeight: number;
  readonly borderRadiusPx: number;
  readonly shadowBlur: number;
  readonly shadowOpacity: number;
}

const SHADOW_BLUR_MAX = 48;
const SHADOW_OPACITY_MAX = 0.45;

// Stored sessions and history entries are read without range checks; clamping here keeps a
// hand-edited negative padding or huge inset from producing a frame smaller than its content.
function bounded(style: FrameStyle, field: NumericFrameField): number {
  const { min, max } = FRAME_STYLE_RANGES[field];
  return Math.min(max, Math.max(min, style[field]));
}

/** Grows (never shrinks) the outer size until it has the wanted ratio. */
function fitRatio(width: number, height: number, ratio: number | null): { width: number; height: number } {
  if (ratio === null) return { width, height };
  return width / height > ratio ? { width, height: width / ratio } : { width: height * ratio, height };
}

export function computeGeometry(style: FrameStyle, imageWidth: number, imageHeight: number): Result<FrameGeometry> {
  const validSize = (value: number) => Number.isFinite(value) && value > 0;
  if (!validSize(imageWidth) || !validSize(imageHeight)) return fail("errors.image_size_must_be_positive");
  const padding = bounded(style, "paddingPx");
  const inset = bounded(style, "insetPercent");
  const shadow = bounded(style, "shadowPercent") / 100;
  const insetX = (imageWidth * inset) / 100;
  const insetY = style.balanceSpacing ? insetX : (imageHeight * inset) / 100;
  const contentWidth = Math.max(1, imageWidth - 2 * insetX);
  const contentHeight = Math.max(1, imageHeight - 2 * insetY);
  const outer = fitRatio(contentWidth + 2 * padding, contentHeight + 2 * padding, aspectRatioValue(style.aspectRatio));
  return ok({
    outerWidth: outer.width,
    outerHeight: outer.height,
    contentX: (outer.width - contentWidth) / 2,
    contentY: (outer.height - contentHeight) / 2,
    contentWidth,
    contentHeight,
    borderRadiusPx: bounded(style, "borderRadiusPx"),
    shadowBlur: shadow * SHADOW_BLUR_MAX,
    shadowOpacity: shadow * SHADOW_OPACITY_MAX,
  });
}
