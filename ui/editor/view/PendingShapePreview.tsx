import { arrowHeadTriangle } from "../render/arrowHead";
import { CORNER_RADIUS } from "../render/layerAppearance";
import { DEFAULT_HIGHLIGHT_FILL } from "../model/layerFactory";
import { polygonPath, polylinePath, roundedRectPath, speechBubblePath } from "../render/pathData";
import { CALLOUT_FILL, calloutTail, shapeBounds, type PendingShape } from "./pendingShape";
import { SELECTION_COLOR } from "./SelectionMarks";

export interface PreviewPaint {
  readonly colour: string;
  readonly strokeWidth: number;
  readonly filled: boolean;
}

const CALLOUT_PREVIEW_STROKE_WIDTH = 2;
const DASHED_OUTLINE = { stroke: SELECTION_COLOR, strokeWidth: 1, strokeDasharray: "4 2" } as const;

/** The shape being drawn, in the active colour and width; it takes no pointer input. */
export function PendingShapePreview({ shape, paint }: { shape: PendingShape; paint: PreviewPaint }) {
  const { x, y, width, height } = shapeBounds(shape);
  const stroke = { stroke: paint.colour, strokeWidth: paint.strokeWidth };
  const shapeFill = paint.filled ? paint.colour : "none";
  const [x1 = 0, y1 = 0, x2 = 0, y2 = 0] = shape.points;
  switch (shape.tool) {
    case "pen":
      return shape.points.length >= 4 ? (
        <path d={polylinePath(shape.points)} fill="none" {...stroke} strokeLinecap="round" strokeLinejoin="round" />
      ) : null;
    case "line":
      return <path d={polylinePath([x1, y1, x2, y2])} fill="none" {...stroke} strokeLinecap="round" />;
    case "arrow":
      return (
        <g>
          <path d={polylinePath([x1, y1, x2, y2])} fill="none" {...stroke} strokeLinecap="round" />
          <path d={polygonPath(arrowHeadTriangle(x1, y1, x2, y2, paint.strokeWidth))} fill={paint.colour} />
        </g>
      );
    case "rect":
      return <path d={roundedRectPath(x, y, width, height, CORNER_RADIUS.rect)} fill={shapeFill} {...stroke} />;
    case "circle":
      return <ellipse cx={x + width / 2} cy={y + height / 2} rx={width / 2} ry={height / 2} fill={shapeFill} {...stroke} />;
    case "callout":
      return (
        <path
          d={speechBubblePath(x, y, width, height, calloutTail({ x, y, width, height }), CORNER_RADIUS.callout)}
          fill={CALLOUT_FILL}
          stroke={paint.colour}
          strokeWidth={CALLOUT_PREVIEW_STROKE_WIDTH}
          strokeLinejoin="round"
        />
      );
    case "highlight":
      return <path d={roundedRectPath(x, y, width, height, CORNER_RADIUS.highlight)} fill={DEFAULT_HIGHLIGHT_FILL} />;
    case "blur":
      return <rect x={x} y={y} width={width} height={height} fill="rgba(255, 255, 255, 0.3)" {...DASHED_OUTLINE} />;
    case "blackout":
      return <rect x={x} y={y} width={width} height={height} fill="#000000" />;
    case "noise":
      return <rect x={x} y={y} width={width} height={height} fill="rgba(80, 80, 80, 0.45)" {...DASHED_OUTLINE} />;
  }
}
