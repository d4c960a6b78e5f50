import type { AnnotationLayer } from "../model/annotationLayer";
import { RESIZE_HANDLE } from "../render/hitTest";

export const SELECTION_COLOR = "#7c5cfc";
const OUTLINE_GAP = 4;

/** Dashed outline 4 px around the selected layer and its resize handle, in image pixels. */
export function SelectionMarks({ layer }: { layer: AnnotationLayer }) {
  const { x, y, width, height } = layer.bounds;
  return (
    <g className="qf-selection-marks">
      <rect
        className="qf-selection-outline"
        x={x - OUTLINE_GAP}
        y={y - OUTLINE_GAP}
        width={width + 2 * OUTLINE_GAP}
        height={height + 2 * OUTLINE_GAP}
        fill="none"
        stroke={SELECTION_COLOR}
        strokeWidth={1.5}
        strokeDasharray="4 3"
      />
      <rect
        className="qf-resize-handle"
        x={x + width - RESIZE_HANDLE.offset}
        y={y + height - RESIZE_HANDLE.offset}
        width={RESIZE_HANDLE.size}
        height={RESIZE_HANDLE.size}
        rx={RESIZE_HANDLE.radius}
        fill="#ffffff"
        stroke={SELECTION_COLOR}
        strokeWidth={RESIZE_HANDLE.strokeWidth}
      />
    </g>
  );
}
