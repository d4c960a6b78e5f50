import { Circle, Square } from "lucide-react";
import { ICON_SIZE } from "./ToolButton";
import type { ShapeVariant } from "./toolOptions";

/** The picture of a shapes drop-down entry: its shape, solid when it is filled. */
export function ShapeIcon({ variant }: { variant: ShapeVariant }) {
  const Shape = variant.tool === "circle" ? Circle : Square;
  return (
    <Shape
      size={ICON_SIZE}
      aria-hidden="true"
      data-shape-variant={variant.id}
      fill={variant.fillMode === "filled" ? "currentColor" : "none"}
    />
  );
}
