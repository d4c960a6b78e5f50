import type { StoreApi } from "zustand/vanilla";
import type { MessageRecord } from "../../services/result";
import type { FontStyle, LayerPatch, TextAlign, AnnotationLayer } from "../model/annotationLayer";
import type { StylePreset } from "../model/stylePresets";
import type { EditorSnapshot } from "./editorSnapshot";
import type * as Feature from "./editorTypes";
import type { AppSettings, CaptureImageSource, HistoryEntry, ImageLoadedEvent, SettingsPatch } from "./ports";
import type { UndoHistory } from "./undoService";
import type { DocumentSnapshot } from "../model/documentSnapshot";
import type { Bounds } from "../model/bounds";
import type { OcrToken } from "../../recognition/ocr/ocrToken";

/** The store's data: the undoable snapshot fields plus view, feature and settings state. */
export interface EditorFields extends EditorSnapshot {
  readonly history: UndoHistory<EditorSnapshot>;
  readonly stepCounter: number;
  readonly viewZoom: number;
  readonly cropSession: Feature.CropSession | null;
  readonly leftPanel: Feature.LeftPanel | null;
  readonly presets: readonly StylePreset[];
  readonly historyEntries: readonly HistoryEntry[];
  readonly currentHistoryEntryId: string | null;
  readonly captureEnvironment: Feature.CaptureEnvironment | null;
  readonly globalHotkeyUnavailable: boolean;
  readonly ocrScanning: boolean;
  readonly ocrResult: Feature.OcrResult | null;
  readonly ocrPanelOpen: boolean;
  readonly ocrRedactGranularity: Feature.OcrRedactGranularity;
  readonly ocrTextViewMode: Feature.OcrTextViewMode;
  readonly qrHits: readonly Feature.QrHit[];
  readonly qrScanning: boolean;
  readonly imageSearchPending: boolean;
  /** An upload is running; `cancelUpload` ends it. */
  readonly uploadPending: boolean;
  readonly lensSearchSession: Feature.LensSearchSession | null;
  readonly settings: AppSettings;
  readonly autostartEnabled: boolean;
  /** Advanced by every image put in place and by reset; late results compare against it. */
  readonly loadCounter: number;
}

export interface EditOptions {
  /** Part of a gesture: the change shows at once and `commitCurrentState` records it at the end. */
  readonly skipHistory?: boolean;
}

export interface LayerActions {
  selectLayer(id: string | null): void;
  setEditingLayerId(id: string | null): void;
  addLayer(layer: AnnotationLayer): void;
  placeStepAt(x: number, y: number): void;
  resetStepCounter(): void;
  updateLayer(id: string, patch: LayerPatch, options?: EditOptions): void;
  moveLayer(id: string, dx: number, dy: number, options?: EditOptions): void;
  resizeLayer(id: string, width: number, height: number, options?: EditOptions): void;
  updateLayerText(id: string, text: string, options?: EditOptions): void;
  toggleLayerVisibility(id: string): void;
  setAllLayerVisibility(visible: boolean): void;
  reorderLayer(id: string, targetIndex: number): void;
  deleteSelected(): void;
}

export interface ToolActions {
  setActiveTool(tool: Feature.EditorTool): void;
  beginCrop(): void;
  activateRedactionTool(mode: Feature.RedactionMode): void;
  setActiveColor(colour: string): void;
  setActiveStrokeWidth(width: number): void;
  setActiveFontSize(size: number): void;
  setActiveFontFamily(family: string): void;
  setActiveFontWeight(weight: Feature.ToolFontWeight): void;
  setActiveFontStyle(style: FontStyle): void;
  setActiveTextAlign(align: TextAlign): void;
  setActiveShapeFillMode(mode: Feature.ShapeFillMode): void;
}

export interface HistoryActions {
  undo(): void;
  redo(): void;
  commitCurrentState(): void;
}

export interface FrameActions {
  /** The slider values take `skipHistory` while a drag previews them. */
  setFramePadding(value: number, options?: EditOptions): void;
  setFrameInset(value: number, options?: EditOptions): void;
  setBalanceSpacing(flag: boolean): void;
  setBorderRadius(value: number, options?: EditOptions): void;
  setShadow(value: number, options?: EditOptions): void;
  setBackground(id: string, custom?: string | null): void;
  setAspectRatio(id: string): void;
  setShowWatermark(flag: boolean): void;
  setWatermarkText(text: string): void;
  setWatermarkImage(dataUrl: string | null): void;
  importWatermarkImageFile(file: File): Promise<void>;
}

export interface PresetActions {
  saveCurrentPreset(name: string): void;
  applyPreset(id: string): void;
  deletePreset(id: string): void;
  refreshPresets(): void;
}

export interface LoadImageOptions {
  readonly source?: CaptureImageSource;
  readonly status?: MessageRecord | null;
  /**
   * The image's size when the caller knows it for certain (a capture the core encoded): the
   * image is then not loaded first, and the editor's first paint is its only read of the bytes.
   */
  readonly knownSize?: { readonly width: number; readonly height: number };
}

/** A stored document put back in place, as the screenshot history opens an entry. */
export interface RestoredDocument {
  readonly imageDataUrl: string;
  readonly width: number;
  readonly height: number;
  readonly snapshot: DocumentSnapshot;
  readonly historyEntryId: string | null;
  readonly status?: MessageRecord | null;
}

/** Names one load: its image and the `loadCounter` it produced. */
export type LoadReference = Pick<ImageLoadedEvent, "dataUrl" | "loadCounter">;

export interface DocumentActions {
  loadImageDataUrl(dataUrl: string, options?: LoadImageOptions): Promise<void>;
  importImageFile(file: File): Promise<void>;
  restoreDocument(document: RestoredDocument): void;
  /**
   * Records the screenshot-history entry made for a load: the list is replaced, and the entry
   * becomes the open one only while that load's image is still the one shown.
   */
  attachHistoryEntry(load: LoadReference, entryId: string, entries: readonly HistoryEntry[]): void;
  resetDocument(): void;
}

export interface StatusActions {
  /** Shows a message in the status toast, or clears it with null. Not an undo step. */
  setStatusMessage(message: MessageRecord | null): void;
  /** Set while no capture shortcut works; the settings screen and onboarding say so. */
  setGlobalHotkeyUnavailable(unavailable: boolean): void;
}

export interface ZoomActions {
  zoomIn(): void;
  zoomOut(): void;
  zoomReset(): void;
  /** Ctrl or Cmd + wheel: a positive delta zooms out a step, a negative one in, 0 does nothing. */
  zoomByScroll(deltaY: number): void;
}

/** The crop mode: the box while it is open, Apply and Cancel. */
export interface CropActions {
  /** Replaces the crop box while a crop is open; ignored otherwise. */
  updateCropBounds(bounds: Bounds): void;
  /** Crops the image to the box and loads the result; a failure becomes the status and the crop stays open. */
  applyCrop(): Promise<void>;
  /** Closes the crop and returns the tool to select. */
  cancelCrop(): void;
}

export interface CaptureActions {
  /** Takes the desktop and opens the region overlay, or loads the system tool's image. */
  startInteractiveCapture(): Promise<void>;
  /** The same after `delayMs` (default: the user's delay setting), announced in the status. */
  captureDelayed(delayMs?: number): Promise<void>;
  /** Reads the session description into `captureEnvironment`; a failure becomes the status. */
  refreshCaptureEnvironment(): Promise<void>;
}

export interface SettingsActions {
  updateSettings(patch: SettingsPatch): Promise<void>;
}

/** Copy, save and print the flattened image. */
export interface OutputActions {
  copyExport(): Promise<void>;
  saveExport(): Promise<void>;
  printExport(): Promise<void>;
}

/** The Upload menu's actions. */
export interface UploadActions {
  /** Uploads the flattened image to the provider and copies the link. */
  uploadExport(providerId: string): Promise<void>;
  cancelUpload(): void;
}

/** The screenshot-history panel. */
export interface HistoryEntryActions {
  refreshHistory(): void;
  /** After the stored list was recovered: adds the history folder's images no entry names, and says so. */
  recoverHistoryFromFiles(): Promise<void>;
  openHistoryFolder(): Promise<void>;
  loadHistoryEntry(id: string): Promise<void>;
  removeHistoryEntry(id: string): void;
  removeHistoryEntries(ids: readonly string[]): void;
  clearHistory(): void;
}

/** The panel beside the left rail: the screenshot history, the layer list, or none. */
export interface PanelActions {
  setLeftPanel(panel: Feature.LeftPanel | null): void;
}

export interface OcrCopyOptions {
  /** Recognise again even when the stored result belongs to the open image. */
  readonly force?: boolean;
}

/** Text recognition for copying, the text panel's settings and copying recognised text. */
export interface OcrActions {
  runOcrForCopy(options?: OcrCopyOptions): Promise<void>;
  /** Ends any running OCR job at once, its worker included. */
  stopOcrScan(): void;
  setOcrPanelOpen(open: boolean): void;
  setOcrRedactGranularity(granularity: Feature.OcrRedactGranularity): void;
  setOcrTextViewMode(mode: Feature.OcrTextViewMode): void;
  copyOcrSelection(text: string): Promise<void>;
  copyAllOcrText(): Promise<void>;
}

/** QR codes in the open image: the scan every load starts, and opening or copying a found code. */
export interface QrActions {
  scanQrCodes(): Promise<void>;
  /** Ends a running scan at once; its result is never applied. */
  cancelQrScan(): void;
  /** Opens an http(s) code in the browser; copies any other text. */
  openQrHit(id: string): Promise<void>;
}

/** Image search with Google Lens over a dragged region. */
export interface LensActions {
  beginLensSearch(): void;
  cancelLensSearch(): void;
  /** Uploads the region (or the whole image) and opens Google Lens on it. */
  searchWithGoogleLens(region?: Bounds | null): Promise<void>;
}

export interface AutostartActions {
  refreshAutostart(): Promise<void>;
  setAutostart(enabled: boolean): Promise<void>;
}

/** The redaction scan, hand-placed redaction boxes and redacting recognised words. */
export interface RedactionActions {
  /** Recognises the image and covers every sensitive value found, in the style or the current mode, as one undo step. */
  scanImageForSensitiveData(style?: Feature.RedactionMode): Promise<void>;
  setRedactionMode(style: Feature.RedactionMode): void;
  /** Places one redaction box of the current mode near the top left and selects it. */
  addManualRedaction(): void;
  /** Covers the given recognised words, word by word or line by line as the text panel says. */
  redactOcrTokens(tokens: readonly OcrToken[]): void;
}

export type EditorStore = EditorFields &
  LayerActions &
  ToolActions &
  HistoryActions &
  FrameActions &
  PresetActions &
  DocumentActions &
  StatusActions &
  CaptureActions &
  ZoomActions &
  CropActions &
  SettingsActions &
  OutputActions &
  UploadActions &
  HistoryEntryActions &
  AutostartActions &
  PanelActions &
  OcrActions &
  QrActions &
  LensActions &
  RedactionActions;

export type EditorStoreApi = StoreApi<EditorStore>;
