import { useEffect } from "react";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import { BackgroundSection } from "./sidebar/BackgroundSection";
import { CanvasRatioSection } from "./sidebar/CanvasRatioSection";
import { SpacingSection, StyleSection } from "./sidebar/FrameShapeSections";
import { ImageImportSection } from "./sidebar/ImageImportSection";
import { PresetsSection } from "./sidebar/PresetsSection";
import { RedactionSection } from "./sidebar/RedactionSection";
import { WatermarkSection } from "./sidebar/WatermarkSection";
import "./sidebar.css";

/**
 * The right sidebar: presets, the frame style, image import, redaction and watermark, top to
 * bottom. Presets saved elsewhere (the settings screen) are picked up whenever it is shown.
 */
export function RightSidebar({ store }: { store: EditorStoreApi }) {
  useEffect(() => {
    store.getState().refreshPresets();
  }, [store]);

  return (
    <aside className="qf-right-sidebar">
      <PresetsSection store={store} />
      <SpacingSection store={store} />
      <StyleSection store={store} />
      <BackgroundSection store={store} />
      <CanvasRatioSection store={store} />
      <ImageImportSection store={store} />
      <RedactionSection store={store} />
      <WatermarkSection store={store} />
    </aside>
  );
}
