import { useEffect } from "react";
import { EditorWorkspace } from "../editor/view/EditorWorkspace";
import { HistoryPanel } from "../output/HistoryPanel";
import { editorStore } from "../editor/store/editorStoreWiring";
import { useEditorStore } from "../editor/store/useEditorStore";
import { CaptureBar } from "./CaptureBar";
import { revealMainWindow } from "./mainWindow";
import { startMainView } from "./mainViewStartup";
import { ProductMark } from "./ProductMark";
import { StatusToast } from "./StatusToast";

/** The editor window: header, capture bar, workspace and status toast. */
export function MainView() {
  const status = useEditorStore((state) => state.statusMessage);
  const ocrRunning = useEditorStore((state) => state.ocrScanning);
  const delayMs = useEditorStore((state) => state.settings.delayMs);

  useEffect(() => startMainView({ store: editorStore, revealMainWindow }), []);

  return (
    <div className="qf-main-view">
      <header className="qf-header">
        <ProductMark />
        <span className="qf-product-name">Quillframe</span>
        <CaptureBar
          delayMs={delayMs}
          onCapture={() => void editorStore.getState().startInteractiveCapture()}
          onCaptureDelayed={() => void editorStore.getState().captureDelayed()}
        />
      </header>
      <div className="qf-body">
        <aside className="qf-left-rail">
          <HistoryPanel store={editorStore} />
        </aside>
        <main className="qf-workspace">
          <EditorWorkspace />
          <StatusToast status={status} ocrRunning={ocrRunning} />
        </main>
      </div>
    </div>
  );
}
