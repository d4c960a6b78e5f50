import type { CaptureEnvironment } from "../../capture/captureEnvironment";
import type { CaptureStartOptions, CaptureStartResult } from "../../capture/captureStart";
import type { MessageRecord, Result } from "../../services/result";
import type { AppSettings, CaptureImageSource, SettingsPatch } from "../../settings/settingsModel";
import type { SettingsService } from "../../settings/settingsService";
import type { DocumentSnapshot } from "../model/documentSnapshot";
import type { KeyValueStorage } from "../model/keyValueStorage";
import type { LayerService } from "../model/layerService";
import type { HistoryEntry } from "../../output/historyEntry";
import type { PrintStarted } from "../../output/printOutcome";
import type { AnnotationLayer } from "../model/annotationLayer";
import type { FrameStyle } from "../model/frameStyle";
import type { Bounds } from "../model/bounds";
import type { EditorStoreApi } from "./editorStoreTypes";
import type { OcrRecognition } from "../../recognition/ocr/ocrToken";
import type { AiRedactionStep } from "../../recognition/redaction/aiStep";
import type { QrHit } from "../../recognition/qr/qrHit";
import type { UploadOptions } from "../../output/upload/uploadTypes";

export type { AppSettings, CaptureImageSource, SettingsPatch };

/** The settings operations the store relies on. */
export type SettingsPort = Pick<SettingsService, "defaults" | "load" | "update">;

export interface ImageSize {
  readonly width: number;
  readonly height: number;
}

export type { HistoryEntry } from "../../output/historyEntry";

/** The screenshot-history list operations the store calls. */
export interface HistoryEntriesPort {
  /** The stored entries, newest first, cut to the history limit. */
  trimToMax(): readonly HistoryEntry[];
  list(): readonly HistoryEntry[];
  /** What the user is to be told once about a stored list that could not be read, if anything. */
  takeNotice?(): MessageRecord | null;
  /**
   * After a list was recovered from an unreadable one: adds entries for the history folder's
   * images no entry names, and gives the notice to show; null when there was nothing to recover.
   */
  recoverFromFiles?(): Promise<{ readonly entries: readonly HistoryEntry[]; readonly notice: MessageRecord } | null>;
  updateSnapshot(id: string, snapshot: DocumentSnapshot, entries: readonly HistoryEntry[]): Result<readonly HistoryEntry[]>;
}

/** What a follower of a load learns about the image that was just put in place. */
export interface ImageLoadedEvent {
  readonly dataUrl: string;
  readonly width: number;
  readonly height: number;
  readonly source: CaptureImageSource;
  /** The store's `loadCounter` right after this load; later loads and resets advance it. */
  readonly loadCounter: number;
}

/**
 * Work that starts once a loaded image is in place (history entry, QR scan, automatic
 * redaction, clipboard copy). Followers start in order without waiting for each other.
 */
export type ImageLoadFollower = (event: ImageLoadedEvent, store: EditorStoreApi) => void | Promise<void>;

export interface EditorFeatureHooks {
  readonly afterImageLoad?: readonly ImageLoadFollower[];
}

/** The capture services the capture actions drive (the main window's side of a capture). */
export interface CapturePort {
  getCaptureEnvironment(): Promise<Result<CaptureEnvironment>>;
  startFullscreenCapture(options: CaptureStartOptions): Promise<Result<CaptureStartResult>>;
  revealMainWindow(): Promise<void>;
}

/** The history list operations behind the history panel's actions. */
export interface HistoryRecordsPort {
  getById(id: string, entries: readonly HistoryEntry[]): Result<HistoryEntry>;
  remove(id: string, entries: readonly HistoryEntry[]): Result<readonly HistoryEntry[]>;
  removeMany(ids: readonly string[], entries: readonly HistoryEntry[]): Result<readonly HistoryEntry[]>;
  clearAll(): Result<readonly HistoryEntry[]>;
}

/** The history folder's files, as the history panel reaches them. */
export interface HistoryFilesPort {
  /** The entry's unedited image as a data URL, from its file or from the kept data URL. */
  loadOriginalScreenshot(path: string | null, fallbackDataUrl: string | null): Promise<Result<string>>;
  openHistoryFolder(): Promise<Result<true>>;
}

/** What a flattened export is made of: the image, its size, the frame and the layers (bottom first). */
export interface ExportRequest {
  readonly imageDataUrl: string | null;
  readonly imageNaturalWidth: number;
  readonly imageNaturalHeight: number;
  readonly frameStyle: FrameStyle;
  readonly layers: readonly AnnotationLayer[];
}

/** Takes a flattened PNG data URL out of the program. */
export interface OutputPort {
  /** Copies the image; with `ephemeral`, the clipboard is cleared after a minute if still ours. */
  copyImage(dataUrl: string, ephemeral: boolean): Promise<Result<{ readonly willClear: boolean }>>;
  /** Asks where to save (suggesting the name) and writes the PNG; cancelling fails with "Save cancelled". */
  saveImage(dataUrl: string, suggestedName: string): Promise<Result<string>>;
  /** Opens the print dialog; `finished` reports how a shown dialog ended. */
  printImage(dataUrl: string): Promise<Result<PrintStarted>>;
}

/** Sends a flattened PNG to an upload destination and copies its link. */
export interface UploadPort {
  upload(providerId: string, pngBase64: string, options: UploadOptions, signal: AbortSignal): Promise<Result<{ readonly url: string }>>;
  copyText(text: string): Promise<Result<true>>;
}

/** Start at login, through the shell. */
export interface AutostartPort {
  getStatus(): Promise<Result<boolean>>;
  setEnabled(enabled: boolean): Promise<Result<boolean>>;
}

/** Text recognition as the store starts it. */
export interface OcrPort {
  recognize(image: string, language?: string, signal?: AbortSignal, options?: { readonly localOnly?: boolean }): Promise<Result<OcrRecognition>>;
}

/** Finds QR codes in an image. */
export interface QrPort {
  /** A fired signal ends the detection at once. */
  detectQrCodes(image: string | null, signal?: AbortSignal): Promise<Result<QrHit[]>>;
}

/** Everything the editor store needs from outside itself; the real modules are wired in one place. */
export interface EditorStoreDeps {
  readonly storage: KeyValueStorage;
  readonly settings: SettingsPort;
  /** The settings record already read at boot; without it the store starts on defaults and loads. */
  readonly initialSettings?: AppSettings;
  readonly applyUiLanguagePreference: (preference: string) => unknown;
  readonly syncTrayLabels: () => unknown;
  readonly cancelClipboardClear: () => void;
  readonly decodeImage: (dataUrl: string) => Promise<Result<ImageSize>>;
  /** Validates an image file and turns it into a PNG data URL. */
  readonly prepareImportedImageFile: (file: File) => Promise<Result<string>>;
  readonly capture: CapturePort;
  readonly history?: HistoryEntriesPort;
  readonly historyRecords?: HistoryRecordsPort;
  readonly historyFiles?: HistoryFilesPort;
  /** Cuts a rectangle out of a PNG data URL (the crop mode's Apply). */
  readonly cropImage?: (dataUrl: string, bounds: Bounds) => Promise<Result<string>>;
  /** Flattens an image with its frame and layers into a PNG data URL. */
  readonly exportPng?: (request: ExportRequest) => Promise<Result<string>>;
  readonly output?: OutputPort;
  readonly upload?: UploadPort;
  readonly autostart?: AutostartPort;
  readonly hooks?: EditorFeatureHooks;
  /**
   * Told the images the document and its undo history can still show, at start and whenever they
   * may have changed, so what the page keeps for any other image can be let go.
   */
  readonly releaseUnreachableImages?: (reachable: ReadonlySet<string>) => void;
  readonly ocr?: OcrPort;
  /** The AI step of the redaction scan; without it the scan finds what the patterns find. */
  readonly aiRedaction?: AiRedactionStep;
  /** Writes plain text to the clipboard. */
  readonly copyText?: (text: string) => Promise<Result<true>>;
  readonly qr?: QrPort;
  /** Hands an http(s) address to the desktop's browser. */
  readonly openUrl?: (url: string) => Promise<Result<true>>;
  /** Uploads a PNG payload to the public image host image search uses; gives its public address. */
  readonly uploadForImageSearch?: (pngBase64: string, settings: AppSettings) => Promise<Result<string>>;
  /** Records a step in the crash report's breadcrumb trail. */
  readonly breadcrumb?: (event: string, detail?: string) => void;
  readonly layerService?: LayerService;
  readonly now?: () => number;
}
