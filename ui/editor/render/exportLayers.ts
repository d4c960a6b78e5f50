import type { AnnotationLayer } from "../model/annotationLayer";
import { arrowHeadTriangle } from "./arrowHead";
import { drawExportBlur, drawExportNoise, type ContentBox } from "./exportEffects";
import {
  CALLOUT_TEXT_COLOR,
  CORNER_RADIUS,
  STEP_TEXT_COLOR,
  blackoutFill,
  calloutFill,
  calloutStroke,
  calloutTip,
  cssFont,
  fontOf,
  highlightFill,
  shapeFill,
  stepDiscColor,
  strokeColor,
  strokeWidth,
  textAlignOf,
  textColor,
} from "./layerAppearance";
import { exportLineWidth, mapPoints, mapRect, type OutputMapping } from "./outputMapping";
import { polygonPath, polylinePath, roundedRectPath, speechBubblePath } from "./pathData";
import { exportFontSize, exportLineTop, lineAnchorX, splitLines } from "./textLayout";

/** What every layer drawing needs: the surface, the image-to-output mapping and the content box. */
export interface ExportSurface {
  readonly context: CanvasRenderingContext2D;
  readonly mapping: OutputMapping;
  readonly content: ContentBox;
}

const MIN_TEXT_SIZE = 12;
const MIN_CALLOUT_TEXT_SIZE = 11;
const MIN_STEP_TEXT_SIZE = 10;

function fillThenOutline(surface: ExportSurface, path: Path2D, fill: string | null, stroke: string, width: number, join: CanvasLineJoin = "miter"): void {
  const { context } = surface;
  if (fill !== null) {
    context.fillStyle = fill;
    context.fill(path);
  }
  context.strokeStyle = stroke;
  context.lineWidth = width;
  context.lineJoin = join;
  context.stroke(path);
}

function drawPolyline(surface: ExportSurface, layer: AnnotationLayer, minimumNumbers: number): [number, number, number, number] | null {
  const points = layer.points ?? [];
  if (points.length < minimumNumbers) return null;
  const { context, mapping } = surface;
  const mapped = mapPoints(mapping, points);
  context.strokeStyle = strokeColor(layer);
  context.lineWidth = exportLineWidth(mapping, strokeWidth(layer));
  context.lineCap = "round";
  context.lineJoin = "round";
  context.stroke(new Path2D(polylinePath(mapped)));
  const [x1 = 0, y1 = 0, x2 = 0, y2 = 0] = mapped;
  return [x1, y1, x2, y2];
}

function drawArrow(surface: ExportSurface, layer: AnnotationLayer): void {
  const ends = drawPolyline(surface, layer, 4);
  if (ends === null) return;
  const { context, mapping } = surface;
  context.fillStyle = strokeColor(layer);
  context.fill(new Path2D(polygonPath(arrowHeadTriangle(...ends, exportLineWidth(mapping, strokeWidth(layer))))));
}

function drawShape(surface: ExportSurface, layer: AnnotationLayer): void {
  const { x, y, width, height } = mapRect(surface.mapping, layer.bounds);
  const path = new Path2D();
  if (layer.type === "rect") path.addPath(new Path2D(roundedRectPath(x, y, width, height, CORNER_RADIUS.rect * surface.mapping.sx)));
  else path.ellipse(x + width / 2, y + height / 2, width / 2, height / 2, 0, 0, Math.PI * 2);
  fillThenOutline(surface, path, shapeFill(layer), strokeColor(layer), exportLineWidth(surface.mapping, strokeWidth(layer)));
}

function drawStep(surface: ExportSurface, layer: AnnotationLayer): void {
  const { context, mapping } = surface;
  const { x, y, width, height } = mapRect(mapping, layer.bounds);
  const centreX = x + width / 2;
  const centreY = y + height / 2;
  context.fillStyle = stepDiscColor(layer);
  context.beginPath();
  context.arc(centreX, centreY, Math.min(width, height) / 2, 0, Math.PI * 2);
  context.fill();
  const font = fontOf(layer, "step");
  context.font = `${font.weight} ${exportFontSize(font.size, mapping.sy, MIN_STEP_TEXT_SIZE)}px ${font.family}`;
  context.fillStyle = STEP_TEXT_COLOR;
  context.textAlign = "center";
  context.textBaseline = "middle";
  context.fillText(layer.text ?? "", centreX, centreY);
}

function drawCallout(surface: ExportSurface, layer: AnnotationLayer): void {
  const { context, mapping } = surface;
  const { x, y, width, height } = mapRect(mapping, layer.bounds);
  const tip = calloutTip(layer);
  const mappedTip = { x: mapping.left + tip.x * mapping.sx, y: mapping.top + tip.y * mapping.sy };
  const bubble = new Path2D(speechBubblePath(x, y, width, height, mappedTip, CORNER_RADIUS.callout * mapping.sx));
  fillThenOutline(surface, bubble, calloutFill(layer), calloutStroke(layer, "export"), exportLineWidth(mapping, strokeWidth(layer)), "round");
  const font = fontOf(layer, "callout");
  context.font = cssFont(font, exportFontSize(font.size, mapping.sy, MIN_CALLOUT_TEXT_SIZE));
  context.fillStyle = CALLOUT_TEXT_COLOR;
  context.textAlign = "center";
  context.textBaseline = "middle";
  context.fillText(layer.text ?? "", x + width / 2, y + height / 2);
}

function drawText(surface: ExportSurface, layer: AnnotationLayer): void {
  if ((layer.text ?? "") === "") return;
  const { context, mapping } = surface;
  const box = mapRect(mapping, layer.bounds);
  const font = fontOf(layer, "text");
  const size = exportFontSize(font.size, mapping.sy, MIN_TEXT_SIZE);
  const align = textAlignOf(layer);
  context.font = cssFont(font, size);
  context.fillStyle = textColor(layer, "export");
  context.textAlign = align;
  context.textBaseline = "top";
  splitLines(layer.text ?? "").forEach((line, index) => {
    context.fillText(line, lineAnchorX(box, align), exportLineTop(box.y, size, index));
  });
}

function fillRect(surface: ExportSurface, layer: AnnotationLayer, color: string, radius: number): void {
  const { x, y, width, height } = mapRect(surface.mapping, layer.bounds);
  surface.context.fillStyle = color;
  surface.context.fill(new Path2D(roundedRectPath(x, y, width, height, radius)));
}

const DRAWERS: Readonly<Record<AnnotationLayer["type"], (surface: ExportSurface, layer: AnnotationLayer) => void>> = {
  pen: (surface, layer) => void drawPolyline(surface, layer, 2),
  line: (surface, layer) => void drawPolyline(surface, layer, 4),
  arrow: drawArrow,
  rect: drawShape,
  circle: drawShape,
  text: drawText,
  callout: drawCallout,
  step: drawStep,
  highlight: (surface, layer) => fillRect(surface, layer, highlightFill(layer), CORNER_RADIUS.highlight * surface.mapping.sx),
  blackout: (surface, layer) => fillRect(surface, layer, blackoutFill(layer, "export"), 0),
  noise: (surface, layer) => drawExportNoise(surface.context, layer, surface.mapping),
  blur: (surface, layer) => drawExportBlur(surface.context, layer, surface.mapping, surface.content),
};

/** Draws one visible layer at its opacity; hidden layers and unknown kinds draw nothing. */
export function drawExportLayer(surface: ExportSurface, layer: AnnotationLayer): void {
  const draw = Object.hasOwn(DRAWERS, layer.type) ? DRAWERS[layer.type] : undefined;
  if (!layer.visible || draw === undefined) return;
  const { context } = surface;
  context.save();
  context.globalAlpha = layer.opacity ?? 1;
  draw(surface, layer);
  context.restore();
}
