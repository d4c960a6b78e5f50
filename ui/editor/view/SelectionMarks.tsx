import type { AnnotationLayer } from "../model/annotationLayer";
import { RESIZE_HANDLE, resizeHandleBox } from "../render/hitTest";

export const SELECTION_COLOR = "#7c5cfc";
const OUTLINE_GAP = 4;

/**
 * Dashed outline 4 px around the selected layer and its resize handle, in image pixels. The
 * handle grows with `slop` (see `hitSlop`) so that it stays large enough to grab when zoomed out.
 */
export function SelectionMarks({ layer, slop }: { layer: AnnotationLayer; slop: number }) {
  const { x, y, width, height } = layer.bounds;
  const handle = resizeHandleBox(layer, slop);
  const scaleUp = handle.size / RESIZE_HANDLE.size;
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
        x={handle.x}
        y={handle.y}
        width={handle.size}
        height={handle.size}
        rx={RESIZE_HANDLE.radius * scaleUp}
        fill="#ffffff"
        stroke={SELECTION_COLOR}
        strokeWidth={RESIZE_HANDLE.strokeWidth * scaleUp}
      />
    </g>
  );
}
