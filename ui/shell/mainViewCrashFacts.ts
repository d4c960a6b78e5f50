import type { ContextFacts } from "../services/crashContext";
import type { EditorFields } from "../editor/store/editorStoreTypes";

/**
 * The main window's facts for a crash report: what is open and which tool is active, never the
 * image, its text or the settings' secrets. A status is named by its catalogue key only.
 */
export function mainViewCrashFacts(state: EditorFields): ContextFacts {
  const environment = state.captureEnvironment;
  return {
    ocrScanning: state.ocrScanning,
    ocrPanelOpen: state.ocrPanelOpen,
    hasImage: state.imageDataUrl !== null,
    imageChars: state.imageDataUrl?.length ?? 0,
    layerCount: state.layers.length,
    activeTool: state.activeTool,
    statusMessage: state.statusMessage?.key ?? null,
    os: environment?.os,
    wayland: environment?.isWayland,
    desktop: environment?.desktop,
    screenshotPortal: environment?.screenshotPortal,
    screenRecording: environment?.screenRecording,
    localOnlyMode: state.settings.localOnlyMode,
    autoOcrAfterCapture: state.settings.autoOcrAfterCapture,
  };
}
