import { fail, ok, type Result } from "../../services/result";
import {
  BACKGROUND_CUSTOM,
  BACKGROUND_GRADIENTS,
  BACKGROUND_NONE,
  DEFAULT_FRAME_STYLE,
  FRAME_STYLE_RANGES,
  WATERMARK_TEXT_MAX,
  copyFrameStyle,
  type FrameStyle,
  type NumericFrameField,
} from "./frameStyle";
import { computeGeometry } from "./frameGeometry";
import { takeCharacters } from "./textLimit";

export function clampToRange(field: NumericFrameField, value: number): number {
  const { min, max } = FRAME_STYLE_RANGES[field];
  return Math.min(max, Math.max(min, value));
}

function numericSetter(field: NumericFrameField, errorKey: string) {
  return (style: FrameStyle, value: number): Result<FrameStyle> => {
    if (!Number.isFinite(value)) return fail(errorKey);
    return ok({ ...style, [field]: clampToRange(field, value) });
  };
}

function setBackground(style: FrameStyle, id: string, custom?: string | null): Result<FrameStyle> {
  const isCustom = id === BACKGROUND_CUSTOM;
  const customValue = custom?.trim() ?? "";
  if (isCustom && customValue === "") return fail("errors.custom_background_requires_a_css_color_or_gradie");
  return ok({ ...style, backgroundId: id, customBackground: isCustom ? customValue : null });
}

/**
 * The CSS background of the frame: "transparent" for none, the custom value for custom, the
 * gradient for a known id, and null (paint nothing) for an id this build does not know.
 */
function resolveBackgroundCss(style: FrameStyle): string | null {
  if (style.backgroundId === BACKGROUND_NONE) return "transparent";
  if (style.backgroundId === BACKGROUND_CUSTOM) return style.customBackground ?? "transparent";
  return Object.hasOwn(BACKGROUND_GRADIENTS, style.backgroundId)
    ? (BACKGROUND_GRADIENTS[style.backgroundId] ?? null)
    : null;
}

/** Validates frame-style changes; every call returns a new style and leaves its input alone. */
export const frameStyleService = {
  createDefault: (): FrameStyle => copyFrameStyle(DEFAULT_FRAME_STYLE),
  setPadding: numericSetter("paddingPx", "errors.padding_must_be_a_finite_number"),
  setInset: numericSetter("insetPercent", "errors.inset_must_be_a_finite_number"),
  setBorderRadius: numericSetter("borderRadiusPx", "errors.border_radius_must_be_a_finite_number"),
  setShadow: numericSetter("shadowPercent", "errors.shadow_must_be_a_finite_number"),
  setBalanceSpacing: (style: FrameStyle, balanceSpacing: boolean): Result<FrameStyle> =>
    ok({ ...style, balanceSpacing }),
  /** Any id is kept; geometry treats ids without a known ratio as "auto". */
  setAspectRatio: (style: FrameStyle, aspectRatio: string): Result<FrameStyle> => ok({ ...style, aspectRatio }),
  setShowWatermark: (style: FrameStyle, showWatermark: boolean): Result<FrameStyle> =>
    ok({ ...style, showWatermark }),
  setWatermarkImage: (style: FrameStyle, watermarkImageDataUrl: string | null): Result<FrameStyle> =>
    ok({ ...style, watermarkImageDataUrl }),
  setWatermarkText: (style: FrameStyle, text: string): Result<FrameStyle> =>
    ok({ ...style, watermarkText: takeCharacters(text, WATERMARK_TEXT_MAX) }),
  setBackground,
  resolveBackgroundCss,
  computeGeometry,
};
