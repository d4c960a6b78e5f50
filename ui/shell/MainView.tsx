import { useEffect, useState } from "react";
import { autostartService } from "../desktop/autostartService";
import { ActionBar } from "../editor/view/actions";
import { ZoomControls } from "../editor/view/crop";
import { EditorWorkspace } from "../editor/view/EditorWorkspace";
import { OcrTextPanel } from "../editor/view/recognition/OcrTextPanel";
import { LeftRail, RightSidebar } from "../editor/view/panels";
import { FloatingToolbar, ToolOptionsBar } from "../editor/view/toolbar";
import { editorStore, imageSearchUploadsAvailable } from "../editor/store/editorStoreWiring";
import { useEditorStore } from "../editor/store/useEditorStore";
import { CaptureBar } from "./CaptureBar";
import { revealMainWindow } from "../services/mainWindow";
import { startMainView } from "./mainViewStartup";
import { startCaptureShortcuts } from "../desktop/captureShortcutWiring";
import { ProductMark } from "./ProductMark";
import { StatusToast } from "./StatusToast";
import { SettingsDialog } from "../settings/dialog/SettingsDialog";
import { OnboardingDialog } from "../settings/onboarding/OnboardingDialog";
import { settingsService } from "../settings/settingsService";

/**
 * The editor window, top to bottom: header with the capture bar; then the left rail and its
 * panel, the workspace (toolbar, canvas, zoom, action bar, status) and the right sidebar; then
 * the settings dialog and, on a first start (no stored settings), the welcome screen.
 */
export function MainView() {
  const status = useEditorStore((state) => state.statusMessage);
  const ocrRunning = useEditorStore((state) => state.ocrScanning);
  const delayMs = useEditorStore((state) => state.settings.delayMs);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [onboardingOpen, setOnboardingOpen] = useState(() => !settingsService.hasStoredSettings());

  useEffect(() => startMainView({ store: editorStore, revealMainWindow, startCaptureShortcuts }), []);

  return (
    <div className="qf-main-view">
      <header className="qf-header">
        <ProductMark />
        <span className="qf-product-name">Quillframe</span>
        <CaptureBar
          delayMs={delayMs}
          onCapture={() => void editorStore.getState().startInteractiveCapture()}
          onCaptureDelayed={() => void editorStore.getState().captureDelayed()}
          onOpenSettings={() => setSettingsOpen(true)}
        />
      </header>
      <div className="qf-body">
        <LeftRail store={editorStore} />
        <main className="qf-workspace">
          <div className="qf-workspace-top">
            <FloatingToolbar store={editorStore} />
            <ToolOptionsBar store={editorStore} />
          </div>
          <EditorWorkspace />
          <OcrTextPanel store={editorStore} />
          <ZoomControls store={editorStore} />
          <ActionBar store={editorStore} imageSearchUploads={imageSearchUploadsAvailable} />
          <StatusToast status={status} ocrRunning={ocrRunning} />
        </main>
        <RightSidebar store={editorStore} />
      </div>
      <SettingsDialog store={editorStore} open={settingsOpen} onClose={() => setSettingsOpen(false)} />
      {onboardingOpen && (
        <OnboardingDialog
          store={editorStore}
          open
          onComplete={() => setOnboardingOpen(false)}
          isSettingsStored={() => settingsService.hasStoredSettings()}
          autostartAvailable={autostartService.isAvailable()}
        />
      )}
    </div>
  );
}
