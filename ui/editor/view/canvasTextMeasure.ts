import type { MeasureText } from "../render/hitTest";

const ASCENT_SHARE = 0.8;
const DESCENT_SHARE = 0.2;

function fontSizeOf(font: string): number {
  return Number(/(\d+(?:\.\d+)?)px/.exec(font)?.[1] ?? 0);
}

/** Measures text runs as the view lays them out, with the em box of the font for their height. */
export function createCanvasTextMeasure(): MeasureText {
  let context: CanvasRenderingContext2D | null | undefined;
  return (text, font) => {
    context ??= document.createElement("canvas").getContext("2d");
    const size = fontSizeOf(font);
    if (context === null) return { width: text.length * size * 0.5, ascent: size * ASCENT_SHARE, descent: size * DESCENT_SHARE };
    context.font = font;
    const metrics = context.measureText(text);
    return {
      width: metrics.width,
      ascent: metrics.fontBoundingBoxAscent || size * ASCENT_SHARE,
      descent: metrics.fontBoundingBoxDescent || size * DESCENT_SHARE,
    };
  };
}
