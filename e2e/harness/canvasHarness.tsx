// Test entry run inside the app's web view (see support/pageScript.ts). It mounts the editor
// workspace exactly as the main view does, bound to its own copy of the editor store, and
// hands the test that store, through which a test picks a tool and reads the document.
import { createRoot } from "react-dom/client";
import { EditorWorkspace } from "../../ui/editor/view/EditorWorkspace";
import { editorStore } from "../../ui/editor/store/editorStoreWiring";
import { exportService } from "../../ui/editor/render/exportService";

const container = document.createElement("div");
container.style.cssText = "position:fixed;inset:0;display:flex;background:#f6f6f9;font-family:sans-serif";
document.body.style.margin = "0";
document.body.appendChild(container);
createRoot(container).render(<EditorWorkspace />);

Object.assign(window, {
  quillframeCanvasHarness: {
    store: editorStore,
    /** Flattens the document the canvas shows, as every output would. */
    exportShown: () => {
      const state = editorStore.getState();
      return exportService.composePngDataUrl({
        imageDataUrl: state.imageDataUrl,
        imageNaturalWidth: state.imageNaturalWidth,
        imageNaturalHeight: state.imageNaturalHeight,
        frameStyle: state.frameStyle,
        layers: state.layers,
      });
    },
  },
});
