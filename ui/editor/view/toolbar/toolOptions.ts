import type { ShapeFillMode } from "../../store/editorTypes";

/** One value offered by the options bar, with the name it is shown under. */
export interface LabelledOption<T> {
  readonly value: T;
  readonly label: string;
}

/** The colours offered for drawing, in the order they are shown. */
export const COLOR_SWATCHES: readonly LabelledOption<string>[] = [
  { value: "#ef4444", label: "Red" },
  { value: "#f97316", label: "Orange" },
  { value: "#eab308", label: "Yellow" },
  { value: "#22c55e", label: "Green" },
  { value: "#3b82f6", label: "Blue" },
  { value: "#7c5cfc", label: "Purple" },
  { value: "#111827", label: "Black" },
  { value: "#ffffff", label: "White" },
];

/** Stroke widths in image pixels. The start width 3 is none of them, so none is marked at first. */
export const STROKE_WIDTH_OPTIONS: readonly LabelledOption<number>[] = [
  { value: 2, label: "Thin" },
  { value: 4, label: "Medium" },
  { value: 8, label: "Thick" },
];

export const FONT_FAMILY_OPTIONS: readonly LabelledOption<string>[] = [
  { value: "Inter, system-ui, sans-serif", label: "Inter (System)" },
  { value: "Arial, sans-serif", label: "Arial" },
  { value: "Roboto, sans-serif", label: "Roboto" },
  { value: "Segoe UI, sans-serif", label: "Segoe UI" },
  { value: "Georgia, serif", label: "Georgia" },
  { value: "Times New Roman, serif", label: "Times New Roman" },
  { value: "Courier New, monospace", label: "Courier New" },
  { value: "Comic Sans MS, cursive", label: "Comic Sans" },
  { value: "Impact, fantasy", label: "Impact" },
];

/** Font sizes in image pixels, shown with "px". */
export const FONT_SIZE_OPTIONS: readonly number[] = [14, 18, 24, 32, 40, 48, 64];

export type ShapeTool = "rect" | "circle";
export type ShapeVariantId = "rect-outline" | "rect-filled" | "circle-outline" | "circle-filled";

/** One entry of the shapes drop-down: a shape tool together with its fill mode. */
export interface ShapeVariant {
  readonly id: ShapeVariantId;
  readonly tool: ShapeTool;
  readonly fillMode: ShapeFillMode;
  readonly label: string;
}

export const SHAPE_VARIANTS: readonly ShapeVariant[] = [
  { id: "rect-outline", tool: "rect", fillMode: "transparent", label: "Rectangle (outline)" },
  { id: "rect-filled", tool: "rect", fillMode: "filled", label: "Rectangle (filled)" },
  { id: "circle-outline", tool: "circle", fillMode: "transparent", label: "Circle (outline)" },
  { id: "circle-filled", tool: "circle", fillMode: "filled", label: "Circle (filled)" },
];
