import { ArrowUpRight, Crop, Highlighter, MessageSquare, MousePointer2, Pen, Redo2, RotateCcw, Slash, Trash2, Type, Undo2, type LucideIcon } from "lucide-react";
import { useRef } from "react";
import { useStore } from "zustand";
import { useShallow } from "zustand/react/shallow";
import type { EditorStore, EditorStoreApi } from "../../store/editorStoreTypes";
import type { EditorTool } from "../../store/editorTypes";
import { formatUserMessage, type CatalogueKey } from "../../../i18n";
import { RecognitionButtons } from "./RecognitionButtons";
import { ShapesMenu } from "./ShapesMenu";
import { StepButtons } from "./StepButtons";
import { ICON_SIZE, ToolbarDivider, ToolButton } from "./ToolButton";
import { fitAttributes, useFitToArea } from "./useFitToArea";
import { useRovingFocus } from "./useRovingFocus";
import "./toolbar.css";

type EditAction = "undo" | "redo" | "resetDocument" | "deleteSelected";

/** Document commands; never disabled (undo and redo with nothing to do change nothing). */
const EDIT_BUTTONS: readonly { action: EditAction; label: string; Icon: LucideIcon }[] = [
  { action: "undo", label: "Undo (Ctrl+Z)", Icon: Undo2 },
  { action: "redo", label: "Redo (Ctrl+Y)", Icon: Redo2 },
  { action: "resetDocument", label: "Reset document", Icon: RotateCcw },
  { action: "deleteSelected", label: "Delete selected (Del)", Icon: Trash2 },
];

interface ToolEntry {
  readonly tool: EditorTool;
  readonly label: CatalogueKey;
  readonly Icon: LucideIcon;
}

const TOOLS_BEFORE_SHAPES: readonly ToolEntry[] = [
  { tool: "select", label: "toolbar.select_move_v", Icon: MousePointer2 },
  { tool: "crop", label: "toolbar.crop_image_c", Icon: Crop },
  { tool: "pen", label: "toolbar.pen_freehand_p", Icon: Pen },
  { tool: "line", label: "toolbar.straight_line_l", Icon: Slash },
  { tool: "arrow", label: "toolbar.arrow_a", Icon: ArrowUpRight },
];

const TOOLS_AFTER_SHAPES: readonly ToolEntry[] = [
  { tool: "text", label: "toolbar.add_text_t", Icon: Type },
  { tool: "callout", label: "toolbar.speech_bubble_comment_b", Icon: MessageSquare },
];

const HIGHLIGHTER: ToolEntry = { tool: "highlight", label: "toolbar.highlighter_h", Icon: Highlighter };

/**
 * Everything the toolbar shows, read in one place so the whole bar (and its single tab stop)
 * follows every change.
 */
function toolbarView(state: EditorStore) {
  return {
    activeTool: state.activeTool,
    fillMode: state.activeShapeFillMode,
    stepCounter: state.stepCounter,
    hasImage: state.imageDataUrl !== null,
    ocrScanning: state.ocrScanning,
    hasRecognitionResult: state.ocrResult !== null,
    ocrPanelOpen: state.ocrPanelOpen,
  };
}

function ToolButtons({ store, entries, activeTool }: { store: EditorStoreApi; entries: readonly ToolEntry[]; activeTool: EditorTool }) {
  return entries.map(({ tool, label, Icon }) => (
    <ToolButton
      key={tool}
      label={formatUserMessage(label)}
      icon={<Icon size={ICON_SIZE} aria-hidden="true" />}
      pressed={activeTool === tool}
      onPress={() => store.getState().setActiveTool(tool)}
    />
  ));
}

/** The editor's floating toolbar: document commands, the drawing tools and the recognition tools. */
export function FloatingToolbar({ store }: { store: EditorStoreApi }) {
  const view = useStore(store, useShallow(toolbarView));
  const barRef = useRef<HTMLDivElement>(null);
  const roving = useRovingFocus(barRef);
  const fit = useFitToArea(barRef);
  const { activeTool } = view;

  return (
    <div
      ref={barRef}
      className="qf-floating-toolbar"
      {...fitAttributes(fit)}
      role="toolbar"
      aria-label={formatUserMessage("toolbar.editing_tools")}
      onFocus={roving.onFocus}
      onKeyDown={roving.onKeyDown}
    >
      {EDIT_BUTTONS.map(({ action, label, Icon }) => (
        <ToolButton key={action} label={label} icon={<Icon size={ICON_SIZE} aria-hidden="true" />} onPress={() => store.getState()[action]()} />
      ))}
      <ToolbarDivider />
      <ToolButtons store={store} entries={TOOLS_BEFORE_SHAPES} activeTool={activeTool} />
      <ShapesMenu store={store} activeTool={activeTool} fillMode={view.fillMode} />
      <ToolButtons store={store} entries={TOOLS_AFTER_SHAPES} activeTool={activeTool} />
      <StepButtons store={store} active={activeTool === "step"} nextNumber={view.stepCounter} />
      <ToolButtons store={store} entries={[HIGHLIGHTER]} activeTool={activeTool} />
      <ToolbarDivider />
      <RecognitionButtons store={store} view={view} />
    </div>
  );
}
