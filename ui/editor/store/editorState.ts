import type { ActiveStyleSession } from "../model/presetService";
import type { StylePreset } from "../model/stylePresets";
import type { EditorSnapshot } from "./editorSnapshot";
import type { EditorFields } from "./editorStoreTypes";
import type { AppSettings, HistoryEntry } from "./ports";
import { undoService } from "./undoService";

/** The document and tool settings of an empty editor, framed by the given style session. */
export function createStartSnapshot(session: ActiveStyleSession): EditorSnapshot {
  return {
    imageDataUrl: null,
    imageNaturalWidth: 0,
    imageNaturalHeight: 0,
    layers: [],
    selectedLayerId: null,
    frameStyle: session.frameStyle,
    activeTool: "select",
    activeColor: "#ef4444",
    activeStrokeWidth: 3,
    activeFontSize: 24,
    activeFontFamily: "Inter, system-ui, sans-serif",
    activeFontWeight: "bold",
    activeFontStyle: "normal",
    activeTextAlign: "left",
    activeShapeFillMode: "transparent",
    editingLayerId: null,
    emailHits: 0,
    redactionMode: "blur",
    statusMessage: null,
    activePresetId: session.activePresetId,
  };
}

/** Feature state that belongs to one image and is dropped whenever another image is put in place. */
export const CLEARED_IMAGE_STATE = {
  cropSession: null,
  viewZoom: 1,
  ocrResult: null,
  ocrPanelOpen: false,
  qrHits: [],
  qrScanning: false,
  imageSearchPending: false,
  lensSearchSession: null,
} as const satisfies Partial<EditorFields>;

export interface StartInputs {
  readonly session: ActiveStyleSession;
  readonly presets: readonly StylePreset[];
  readonly historyEntries: readonly HistoryEntry[];
  readonly settings: AppSettings;
}

export function createStartFields({ session, presets, historyEntries, settings }: StartInputs): EditorFields {
  const snapshot = createStartSnapshot(session);
  return {
    ...snapshot,
    ...CLEARED_IMAGE_STATE,
    history: undoService.createHistory(snapshot),
    stepCounter: 1,
    leftPanel: null,
    presets,
    historyEntries,
    currentHistoryEntryId: null,
    captureEnvironment: null,
    globalHotkeyUnavailable: false,
    ocrScanning: false,
    ocrRedactGranularity: "word",
    ocrTextViewMode: "chips",
    settings,
    autostartEnabled: false,
    uploadPending: false,
    loadCounter: 0,
  };
}
