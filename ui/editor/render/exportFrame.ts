import { parseBackgroundFill, type BackgroundFill } from "../model/backgroundFill";
import type { FrameGeometry } from "../model/frameGeometry";
import type { FrameStyle } from "../model/frameStyle";
import { clampToRange, frameStyleService } from "../model/frameStyleService";
import { clampCornerRadius } from "./pathData";

/** A page canvas's or a worker's off-screen canvas's 2D context: the frame draws the same on both. */
export type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/** Extra rounding of the output's own corners, so a radius of 0 still gives soft corners. */
export const OUTPUT_CORNER_EXTRA = 2;
/** Downward offset of the frame's shadow: 8 plus a tenth of the shadow percentage. */
export const shadowOffsetY = (shadowPercent: number): number => 8 + shadowPercent / 10;

/**
 * The rounded rectangle of the shared outline (tangent quarter circles, radius clamped to half
 * a side). It is built with roundRect rather than from the SVG outline: the canvas then knows
 * the shape is a rounded rectangle and clips and casts shadows with it far faster, which
 * matters on a 4K output.
 */
export function roundedRect2D(x: number, y: number, width: number, height: number, radius: number): Path2D {
  const path = new Path2D();
  path.roundRect(x, y, width, height, clampCornerRadius(radius, width, height));
  return path;
}

export function clipToRoundedRect(context: Context2D, x: number, y: number, width: number, height: number, radius: number): void {
  context.clip(roundedRect2D(x, y, width, height, radius));
}

function gradientOf(context: Context2D, fill: Extract<BackgroundFill, { kind: "linear" }>): CanvasGradient | string {
  const gradient = context.createLinearGradient(fill.x0, fill.y0, fill.x1, fill.y1);
  try {
    for (const stop of fill.stops) gradient.addColorStop(stop.offset, stop.color);
  } catch {
    // A stop colour the canvas does not understand: paint the fallback colour instead.
    return fill.fallbackColor;
  }
  return gradient;
}

/** Pixel-aligned bands that cover a width × height surface except `hole`, without overlapping. */
function bandsAround(hole: PixelBox, width: number, height: number): PixelBox[] {
  return [
    { left: 0, top: 0, right: width, bottom: hole.top },
    { left: 0, top: hole.bottom, right: width, bottom: height },
    { left: 0, top: hole.top, right: hole.left, bottom: hole.bottom },
    { left: hole.right, top: hole.top, right: width, bottom: hole.bottom },
  ];
}

/**
 * Paints the frame background over the output; "none" paints nothing. Pixels under `covered`
 * are left out: something opaque is drawn over them next, and filling a 4K surface with a
 * gradient costs a noticeable part of an export.
 */
export function paintBackground(context: Context2D, fill: BackgroundFill, width: number, height: number, covered: PixelBox | null = null): void {
  if (fill.kind === "none") return;
  // The canvas ignores a colour it cannot read and keeps its previous one; starting from
  // transparent, an unreadable custom colour paints nothing, as it does in the view.
  context.fillStyle = "rgba(0, 0, 0, 0)";
  context.fillStyle = fill.kind === "solid" ? fill.color : gradientOf(context, fill);
  const areas = covered === null ? [{ left: 0, top: 0, right: width, bottom: height }] : bandsAround(covered, width, height);
  for (const area of areas) context.fillRect(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

export interface PixelBox {
  readonly left: number;
  readonly top: number;
  readonly right: number;
  readonly bottom: number;
}

/** The whole pixels that lie inside the rounded content box for certain, or null when there are none. */
export function solidCore(geometry: FrameGeometry): PixelBox | null {
  const { contentX: x, contentY: y, contentWidth: width, contentHeight: height } = geometry;
  const radius = clampCornerRadius(geometry.borderRadiusPx, width, height);
  const core = {
    left: Math.ceil(x + radius),
    top: Math.ceil(y + radius),
    right: Math.floor(x + width - radius),
    bottom: Math.floor(y + height - radius),
  };
  return core.right > core.left && core.bottom > core.top ? core : null;
}

function castShadow(context: Context2D, shape: Path2D, geometry: FrameGeometry, shadowPercent: number, clip: PixelBox | null): void {
  context.save();
  if (clip !== null) {
    context.beginPath();
    context.rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    context.clip();
  }
  context.shadowColor = `rgba(0, 0, 0, ${geometry.shadowOpacity})`;
  context.shadowBlur = geometry.shadowBlur;
  context.shadowOffsetX = 0;
  context.shadowOffsetY = shadowOffsetY(shadowPercent);
  context.fillStyle = "#000000";
  context.fill(shape);
  context.restore();
}

/**
 * The content box filled black while casting the frame's shadow; the screenshot drawn next
 * hides the black, so only the shadow around it stays.
 *
 * A shadowed fill makes the canvas blur everything inside the clip, seconds of work on a 4K
 * output. The same pixels come out when the shadowed fill is drawn through four pixel-aligned
 * bands around the box's solid core, and the core, where the black covers its own shadow, is
 * filled plainly.
 */
export function paintShadow(context: Context2D, geometry: FrameGeometry, shadowPercent: number, core: PixelBox | null = solidCore(geometry)): void {
  const shape = roundedRect2D(geometry.contentX, geometry.contentY, geometry.contentWidth, geometry.contentHeight, geometry.borderRadiusPx);
  if (core === null) {
    castShadow(context, shape, geometry, shadowPercent, null);
    return;
  }
  for (const band of bandsAround(core, context.canvas.width, context.canvas.height)) castShadow(context, shape, geometry, shadowPercent, band);
  context.fillStyle = "#000000";
  context.fillRect(core.left, core.top, core.right - core.left, core.bottom - core.top);
}

/**
 * The output's background, the frame's shadow and the screenshot in its rounded box; the
 * context is left clipped to that box for what is drawn over the screenshot.
 */
export function drawFramedScreenshot(context: Context2D, style: FrameStyle, geometry: FrameGeometry, screenshot: CanvasImageSource): void {
  const { width, height } = context.canvas;
  const { contentX: x, contentY: y, contentWidth: w, contentHeight: h, borderRadiusPx: radius } = geometry;
  const shadowPercent = clampToRange("shadowPercent", style.shadowPercent);
  const shadowed = shadowPercent > 0 && clampToRange("paddingPx", style.paddingPx) > 0;
  // The shadow's black fill covers the content box's solid core, so no background goes there.
  const core = shadowed ? solidCore(geometry) : null;
  clipToRoundedRect(context, 0, 0, width, height, radius + OUTPUT_CORNER_EXTRA);
  paintBackground(context, parseBackgroundFill(frameStyleService.resolveBackgroundCss(style), width, height), width, height, core);
  if (shadowed) paintShadow(context, geometry, shadowPercent, core);
  clipToRoundedRect(context, x, y, w, h, radius);
  context.drawImage(screenshot, x, y, w, h);
}
