import { useRef } from "react";
import { useStore } from "zustand";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import type { EditorTool } from "../../store/editorTypes";
import { ColorSwatches, StrokeWidths } from "./StrokeOptions";
import { toolOptionSections, type ToolOptionSections } from "./toolbarState";
import { fitAttributes, useFitToArea } from "./useFitToArea";
import { ToolbarDivider } from "./ToolButton";
import { TypographyOptions } from "./TypographyOptions";
import "./toolbar.css";

/**
 * The settings of the drawing tool in use, under the toolbar: typography for text and
 * callouts, the colours, and the stroke widths where strokes are drawn. Hidden for tools
 * without settings.
 */
export function ToolOptionsBar({ store }: { store: EditorStoreApi }) {
  const tool = useStore(store, (state) => state.activeTool);
  const sections = toolOptionSections(tool);
  return sections === null ? null : <OptionsPill store={store} tool={tool} sections={sections} />;
}

function OptionsPill({ store, tool, sections }: { store: EditorStoreApi; tool: EditorTool; sections: ToolOptionSections }) {
  const pillRef = useRef<HTMLDivElement>(null);
  const fit = useFitToArea(pillRef);
  return (
    <div ref={pillRef} className="qf-tool-options" data-tool={tool} {...fitAttributes(fit)}>
      {sections.typography && (
        <>
          <TypographyOptions store={store} />
          <ToolbarDivider />
        </>
      )}
      <ColorSwatches store={store} />
      {sections.strokeWidths && (
        <>
          <ToolbarDivider />
          <StrokeWidths store={store} />
        </>
      )}
    </div>
  );
}
