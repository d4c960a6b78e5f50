/** One colour stop of a linear gradient; offset runs from 0 to 1 along the gradient line. */
export interface ColorStop {
  readonly offset: number;
  readonly color: string;
}

export interface LinearGradientFill {
  readonly kind: "linear";
  readonly angleDeg: number;
  /** Length of the gradient line, as CSS linear-gradient defines it for the output size. */
  readonly length: number;
  readonly x0: number;
  readonly y0: number;
  readonly x1: number;
  readonly y1: number;
  readonly stops: readonly ColorStop[];
  /** What to paint instead when the drawing surface rejects a stop colour. */
  readonly fallbackColor: string;
}

/** A raster fill the export can draw: nothing, one colour, or a linear gradient. */
export type BackgroundFill = { readonly kind: "none" } | { readonly kind: "solid"; readonly color: string } | LinearGradientFill;

export const DEFAULT_GRADIENT_ANGLE_DEG = 135;
export const FALLBACK_FILL_COLOR = "#7c5cfc";

// Decimal angles are read whole ("12.5deg" is 12.5, not 5).
const ANGLE_PATTERN = /(-?\d+(?:\.\d+)?)deg/i;
const STOP_PATTERN = /(#[0-9a-f]{3,8}|rgba?\([^)]*\))(?:\s*(-?\d+(?:\.\d+)?)%)?/gi;

interface FoundColor {
  readonly color: string;
  readonly percent: number | null;
}

function findColors(css: string): FoundColor[] {
  return Array.from(css.matchAll(STOP_PATTERN), (match) => ({
    color: match[1] ?? "",
    percent: match[2] === undefined ? null : Number(match[2]),
  }));
}

function toStops(found: readonly FoundColor[]): ColorStop[] {
  const spread = found.length > 1 ? found.length - 1 : 1;
  return found.map(({ color, percent }, index) => {
    const offset = percent === null ? index / spread : percent / 100;
    return { color, offset: Math.min(1, Math.max(0, offset)) };
  });
}

function readAngle(css: string): number {
  const match = ANGLE_PATTERN.exec(css);
  return match === null ? DEFAULT_GRADIENT_ANGLE_DEG : Number(match[1]);
}

function linearFill(angleDeg: number, width: number, height: number, found: readonly FoundColor[]): LinearGradientFill {
  const radians = (angleDeg * Math.PI) / 180;
  const dirX = Math.sin(radians);
  const dirY = -Math.cos(radians);
  const length = Math.abs(width * Math.sin(radians)) + Math.abs(height * Math.cos(radians));
  const half = length / 2;
  const centreX = width / 2;
  const centreY = height / 2;
  return {
    kind: "linear",
    angleDeg,
    length,
    x0: centreX - dirX * half,
    y0: centreY - dirY * half,
    x1: centreX + dirX * half,
    y1: centreY + dirY * half,
    stops: toStops(found),
    fallbackColor: found[1]?.color ?? found[0]?.color ?? FALLBACK_FILL_COLOR,
  };
}

/**
 * Turns the frame's CSS background into a fill for an output of width × height pixels.
 * Only linear gradients are understood; other gradient forms are read for their angle and
 * colours as if they were linear.
 */
export function parseBackgroundFill(css: string | null, width: number, height: number): BackgroundFill {
  const text = css?.trim() ?? "";
  if (text === "" || text.toLowerCase() === "transparent") return { kind: "none" };
  if (!/gradient/i.test(text)) return { kind: "solid", color: text };
  const found = findColors(text);
  if (found.length === 0) return { kind: "solid", color: FALLBACK_FILL_COLOR };
  return linearFill(readAngle(text), width, height, found);
}
