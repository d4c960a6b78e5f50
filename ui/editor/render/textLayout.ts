import type { Bounds } from "../model/bounds";
import type { TextAlign } from "../model/annotationLayer";

export const LINE_HEIGHT = 1.25;

/** One line per line break; an empty line keeps its place. */
export function splitLines(text: string): string[] {
  return text.split(/\r\n|\r|\n/);
}

/** Horizontal anchor of every line: the left edge, the centre or the right edge of the box. */
export function lineAnchorX(bounds: Bounds, align: TextAlign): number {
  if (align === "center") return bounds.x + bounds.width / 2;
  if (align === "right") return bounds.x + bounds.width;
  return bounds.x;
}

/** View: baseline of line `index`, the first at top + font size, then every 1.25 × font size. */
export function viewBaselineY(top: number, fontSize: number, index: number): number {
  return top + fontSize + index * LINE_HEIGHT * fontSize;
}

/** Export: top of line `index`'s em box at font size M. */
export function exportLineTop(top: number, fontSize: number, index: number): number {
  return top + index * LINE_HEIGHT * fontSize;
}

/** Export text size: the stored size scaled to the output, never below the kind's minimum. */
export function exportFontSize(size: number, sy: number, minimum: number): number {
  return Math.max(minimum, size * sy);
}
