import { memo } from "react";
import type { AnnotationLayer } from "../model/annotationLayer";
import { arrowHeadTriangle } from "../render/arrowHead";
import { CALLOUT_BASELINE_OFFSET } from "../render/hitTest";
import {
  BLACKOUT_COLOR,
  CALLOUT_TEXT_COLOR,
  CORNER_RADIUS,
  STEP_TEXT_COLOR,
  calloutFill,
  calloutStroke,
  calloutTip,
  fontOf,
  highlightFill,
  shapeFill,
  stepDiscColor,
  strokeColor,
  strokeWidth,
  textAlignOf,
  textColor,
} from "../render/layerAppearance";
import { polygonPath, polylinePath, roundedRectPath, speechBubblePath } from "../render/pathData";
import { lineAnchorX, splitLines, viewBaselineY } from "../render/textLayout";
import { BlurLayerView, NoiseLayerView } from "./effectLayerViews";
import type { Size } from "./viewLayout";

const TEXT_ANCHOR = { left: "start", center: "middle", right: "end" } as const;
const KEEP_SPACES = { whiteSpace: "pre" } as const;

function Stroked({ layer, d }: { layer: AnnotationLayer; d: string }) {
  return (
    <path d={d} fill="none" stroke={strokeColor(layer)} strokeWidth={strokeWidth(layer)} strokeLinecap="round" strokeLinejoin="round" />
  );
}

function ArrowView({ layer }: { layer: AnnotationLayer }) {
  const [x1 = 0, y1 = 0, x2 = 0, y2 = 0] = layer.points ?? [];
  return (
    <g>
      <Stroked layer={layer} d={polylinePath([x1, y1, x2, y2])} />
      <path d={polygonPath(arrowHeadTriangle(x1, y1, x2, y2, strokeWidth(layer)))} fill={strokeColor(layer)} />
    </g>
  );
}

function TextView({ layer }: { layer: AnnotationLayer }) {
  const font = fontOf(layer, "text");
  const align = textAlignOf(layer);
  const anchor = lineAnchorX(layer.bounds, align);
  return (
    <text
      fill={textColor(layer, "view")}
      fontSize={font.size}
      fontWeight={font.weight}
      fontFamily={font.family}
      fontStyle={font.style}
      textAnchor={TEXT_ANCHOR[align]}
      style={KEEP_SPACES}
    >
      {splitLines(layer.text ?? "").map((line, index) =>
        line === "" ? null : (
          <tspan key={index} x={anchor} y={viewBaselineY(layer.bounds.y, font.size, index)}>
            {line}
          </tspan>
        ),
      )}
    </text>
  );
}

function CalloutView({ layer }: { layer: AnnotationLayer }) {
  const { x, y, width, height } = layer.bounds;
  const font = fontOf(layer, "callout");
  return (
    <g>
      <path
        d={speechBubblePath(x, y, width, height, calloutTip(layer), CORNER_RADIUS.callout)}
        fill={calloutFill(layer)}
        stroke={calloutStroke(layer, "view")}
        strokeWidth={strokeWidth(layer)}
        strokeLinejoin="round"
      />
      <text
        x={x + width / 2}
        y={y + height / 2 + CALLOUT_BASELINE_OFFSET}
        fill={CALLOUT_TEXT_COLOR}
        fontSize={font.size}
        fontWeight={font.weight}
        fontFamily={font.family}
        textAnchor="middle"
        style={KEEP_SPACES}
      >
        {layer.text ?? ""}
      </text>
    </g>
  );
}

function StepView({ layer }: { layer: AnnotationLayer }) {
  const { x, y, width, height } = layer.bounds;
  const font = fontOf(layer, "step");
  return (
    <g>
      <circle cx={x + width / 2} cy={y + height / 2} r={width / 2} fill={stepDiscColor(layer)} />
      <text
        x={x + width / 2}
        y={y + height / 2}
        fill={STEP_TEXT_COLOR}
        fontSize={font.size}
        fontWeight={font.weight}
        fontFamily={font.family}
        textAnchor="middle"
        dominantBaseline="central"
      >
        {layer.text ?? ""}
      </text>
    </g>
  );
}

function ShapeView({ layer }: { layer: AnnotationLayer }) {
  const { x, y, width, height } = layer.bounds;
  const paint = { fill: shapeFill(layer) ?? "none", stroke: strokeColor(layer), strokeWidth: strokeWidth(layer) };
  if (layer.type === "rect") return <path d={roundedRectPath(x, y, width, height, CORNER_RADIUS.rect)} {...paint} />;
  return <ellipse cx={x + width / 2} cy={y + height / 2} rx={width / 2} ry={height / 2} {...paint} />;
}

interface LayerViewProps {
  layer: AnnotationLayer;
  selected: boolean;
  image: Size;
}

function LayerKindView({ layer, selected, image }: LayerViewProps) {
  const { x, y, width, height } = layer.bounds;
  const points = layer.points ?? [];
  switch (layer.type) {
    case "pen":
      return points.length >= 2 ? <Stroked layer={layer} d={polylinePath(points)} /> : null;
    case "line":
      return points.length >= 4 ? <Stroked layer={layer} d={polylinePath(points.slice(0, 4))} /> : null;
    case "arrow":
      return points.length >= 4 ? <ArrowView layer={layer} /> : null;
    case "rect":
    case "circle":
      return <ShapeView layer={layer} />;
    case "text":
      return (layer.text ?? "") === "" ? null : <TextView layer={layer} />;
    case "callout":
      return <CalloutView layer={layer} />;
    case "step":
      return <StepView layer={layer} />;
    case "highlight":
      return <path d={roundedRectPath(x, y, width, height, CORNER_RADIUS.highlight)} fill={highlightFill(layer)} />;
    case "blackout":
      return <rect x={x} y={y} width={width} height={height} fill={BLACKOUT_COLOR} />;
    case "noise":
      return <NoiseLayerView layer={layer} />;
    case "blur":
      return <BlurLayerView layer={layer} selected={selected} image={image} />;
    default:
      return null;
  }
}

/**
 * One visible layer in image pixels. Records are never changed in place, so an unchanged
 * layer keeps its identity and is not drawn again while another one changes.
 */
export const LayerView = memo(function LayerView(props: LayerViewProps) {
  if (!props.layer.visible) return null;
  return (
    <g>
      <LayerKindView {...props} />
    </g>
  );
});
