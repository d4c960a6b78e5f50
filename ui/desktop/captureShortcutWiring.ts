import type { EditorStoreApi } from "../editor/store/editorStoreTypes";
import { captureHotkeyRegistry, type CaptureHotkeyRegistry } from "./captureHotkeyRegistry";
import { createCaptureShortcutSetup, type CaptureShortcutSetupDeps, type SetupRun, type ShortcutSettings } from "./captureShortcutSetup";
import { printScreenOverride } from "./printScreenOverride";
import { systemClipboardCaptureService } from "./systemClipboardCaptureService";

export interface CaptureShortcutWiringDeps {
  readonly store: EditorStoreApi;
  readonly revealMainWindow: () => Promise<void>;
  readonly registry?: CaptureHotkeyRegistry;
  readonly watcher?: CaptureShortcutSetupDeps["watcher"];
  readonly applyPrintOverride?: CaptureShortcutSetupDeps["applyPrintOverride"];
  /** Calls back whenever the page becomes visible; returns the function that stops it. */
  readonly onVisible?: (handler: () => void) => () => void;
}

function shortcutSettings(settings: ShortcutSettings): ShortcutSettings {
  const { overwritePrintScreen, overrideSystemScreenshotUi, showAppAfterCapture, captureHotkey } = settings;
  return { overwritePrintScreen, overrideSystemScreenshotUi, showAppAfterCapture, captureHotkey };
}

function sameShortcutSettings(a: ShortcutSettings, b: ShortcutSettings): boolean {
  return (
    a.overwritePrintScreen === b.overwritePrintScreen &&
    a.overrideSystemScreenshotUi === b.overrideSystemScreenshotUi &&
    a.showAppAfterCapture === b.showAppAfterCapture &&
    a.captureHotkey === b.captureHotkey
  );
}

const documentVisibility = (handler: () => void): (() => void) => {
  if (typeof document === "undefined") return () => undefined;
  const listener = () => {
    if (document.visibilityState === "visible") handler();
  };
  document.addEventListener("visibilitychange", listener);
  return () => document.removeEventListener("visibilitychange", listener);
};

/**
 * The main window's capture shortcuts: a set-up run now, a new one whenever one of its settings
 * changes (the old one undone first), a refresh whenever the window becomes visible, and the
 * undo of the last run when the returned clean-up is called.
 */
export function startCaptureShortcuts(deps: CaptureShortcutWiringDeps): () => void {
  const { store } = deps;
  let pickupInProgress = false;
  const setup = createCaptureShortcutSetup({
    refreshEnvironment: async () => {
      await store.getState().refreshCaptureEnvironment();
      return store.getState().captureEnvironment;
    },
    applyPrintOverride: deps.applyPrintOverride ?? ((settings) => printScreenOverride.apply(settings)),
    registry: deps.registry ?? captureHotkeyRegistry,
    watcher: deps.watcher ?? systemClipboardCaptureService,
    startCapture: () => void store.getState().startInteractiveCapture(),
    pickup: async (dataUrl) => {
      if (pickupInProgress) return false;
      pickupInProgress = true;
      try {
        await store.getState().loadImageDataUrl(dataUrl, { source: "capture", status: { key: "status.full_screen_captured" } });
        if (store.getState().settings.showAppAfterCapture) await deps.revealMainWindow();
        return true;
      } finally {
        pickupInProgress = false;
      }
    },
    setHotkeyUnavailable: (unavailable) => store.getState().setGlobalHotkeyUnavailable(unavailable),
    showStatus: (message) => store.getState().setStatusMessage(message),
  });

  let settings = shortcutSettings(store.getState().settings);
  let run: SetupRun = setup.start(settings);
  const unsubscribe = store.subscribe((state) => {
    const next = shortcutSettings(state.settings);
    if (sameShortcutSettings(next, settings)) return;
    settings = next;
    void setup.undo(run);
    run = setup.start(next);
  });
  const stopVisibility = (deps.onVisible ?? documentVisibility)(() => void setup.refreshOnVisible());
  return () => {
    unsubscribe();
    stopVisibility();
    void setup.undo(run);
  };
}
