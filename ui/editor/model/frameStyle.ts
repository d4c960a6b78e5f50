/** How the screenshot is presented: padding on a background, corners, shadow, ratio and watermark. */
export interface FrameStyle {
  readonly paddingPx: number;
  readonly insetPercent: number;
  readonly balanceSpacing: boolean;
  readonly borderRadiusPx: number;
  readonly shadowPercent: number;
  readonly backgroundId: string;
  readonly customBackground: string | null;
  readonly aspectRatio: string;
  readonly showWatermark: boolean;
  readonly watermarkText: string;
  readonly watermarkImageDataUrl: string | null;
}

export const DEFAULT_FRAME_STYLE: FrameStyle = Object.freeze({
  paddingPx: 24,
  insetPercent: 0,
  balanceSpacing: true,
  borderRadiusPx: 12,
  shadowPercent: 55,
  backgroundId: "desktop",
  customBackground: null,
  aspectRatio: "auto",
  showWatermark: false,
  watermarkText: "Quillframe",
  watermarkImageDataUrl: null,
});

export interface NumericRange {
  readonly min: number;
  readonly max: number;
}

export type NumericFrameField = "paddingPx" | "insetPercent" | "borderRadiusPx" | "shadowPercent";

export const FRAME_STYLE_RANGES: Readonly<Record<NumericFrameField, NumericRange>> = {
  paddingPx: { min: 0, max: 200 },
  insetPercent: { min: 0, max: 40 },
  borderRadiusPx: { min: 0, max: 64 },
  shadowPercent: { min: 0, max: 100 },
};

export const WATERMARK_TEXT_MAX = 80;

export const BACKGROUND_NONE = "none";
export const BACKGROUND_CUSTOM = "custom";

export const BACKGROUND_GRADIENTS: Readonly<Record<string, string>> = {
  desktop: "linear-gradient(145deg, #5b6cff 0%, #9b5de5 45%, #f15bb5 100%)",
  cool: "linear-gradient(135deg, #00c6ff 0%, #0072ff 100%)",
  nice: "linear-gradient(135deg, #11998e 0%, #38ef7d 100%)",
  morning: "linear-gradient(135deg, #f6d365 0%, #fda085 100%)",
  bright: "linear-gradient(135deg, #f093fb 0%, #f5576c 100%)",
  love: "linear-gradient(135deg, #ff758c 0%, #ff7eb3 100%)",
  rain: "linear-gradient(135deg, #4b6cb7 0%, #182848 100%)",
  sky: "linear-gradient(135deg, #89f7fe 0%, #66a6ff 100%)",
};

export const ASPECT_RATIO_AUTO = "auto";

export interface AspectRatioOption {
  readonly id: string;
  readonly ratio: number;
  readonly label: string;
}

/** Offered after "Auto", in this order; ratio is width / height. */
export const ASPECT_RATIOS: readonly AspectRatioOption[] = [
  { id: "1:1", ratio: 1, label: "1:1" },
  { id: "4:5", ratio: 4 / 5, label: "4:5" },
  { id: "social", ratio: 1.91, label: "1.91:1" },
  { id: "story", ratio: 9 / 16, label: "9:16" },
  { id: "4:3", ratio: 4 / 3, label: "4:3" },
  { id: "3:2", ratio: 3 / 2, label: "3:2" },
  { id: "16:9", ratio: 16 / 9, label: "16:9" },
];

/** The ratio for an id, or null for "auto" and for ids that name no ratio. */
export function aspectRatioValue(id: string): number | null {
  return ASPECT_RATIOS.find((option) => option.id === id)?.ratio ?? null;
}

export function copyFrameStyle(style: FrameStyle): FrameStyle {
  return { ...style };
}
