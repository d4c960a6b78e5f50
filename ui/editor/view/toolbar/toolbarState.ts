import type { EditorTool, ShapeFillMode } from "../../store/editorTypes";
import { SHAPE_VARIANTS, type ShapeTool, type ShapeVariant } from "./toolOptions";

export function isShapeTool(tool: EditorTool): tool is ShapeTool {
  return tool === "rect" || tool === "circle";
}

/** The drop-down entry matching the tool and fill mode, or null while no shape tool is active. */
export function currentShapeVariant(tool: EditorTool, fillMode: ShapeFillMode): ShapeVariant | null {
  if (!isShapeTool(tool)) return null;
  return SHAPE_VARIANTS.find((variant) => variant.tool === tool && variant.fillMode === fillMode) ?? null;
}

/** What the shapes button pictures: the current variant, or the rectangle outline. */
export function shapeButtonVariant(tool: EditorTool, fillMode: ShapeFillMode): ShapeVariant {
  return currentShapeVariant(tool, fillMode) ?? (SHAPE_VARIANTS[0] as ShapeVariant);
}

/** The step badge has room for two digits; the texts around it show the full number. */
export const STEP_ICON_MAX = 99;

export interface StepButtonTexts {
  readonly title: string;
  readonly tooltip: string;
  readonly label: string;
  readonly iconNumber: number;
}

export function stepButtonTexts(nextNumber: number): StepButtonTexts {
  return {
    title: `Numbered step (${nextNumber}) — click to place`,
    tooltip: `Numbered step (${nextNumber})`,
    label: `Numbered step, next number ${nextNumber}`,
    iconNumber: Math.min(nextNumber, STEP_ICON_MAX),
  };
}

/** Which groups the tool options bar shows for a tool; null hides the bar. */
export interface ToolOptionSections {
  readonly typography: boolean;
  readonly strokeWidths: boolean;
}

const TOOLS_WITH_OPTIONS: ReadonlySet<EditorTool> = new Set<EditorTool>([
  "pen",
  "line",
  "arrow",
  "rect",
  "circle",
  "text",
  "callout",
  "step",
  "highlight",
]);

export function toolOptionSections(tool: EditorTool): ToolOptionSections | null {
  if (!TOOLS_WITH_OPTIONS.has(tool)) return null;
  const typed = tool === "text" || tool === "callout";
  return { typography: typed, strokeWidths: !typed && tool !== "step" };
}

/** Height in screen pixels of the bar that previews a stroke width. */
export function strokePreviewHeight(width: number): number {
  return Math.min(6, width);
}
