import type { Result } from "../../services/result";
import type { AppSettings, CaptureImageSource, RedactionMode, SettingsPatch } from "../../settings/settingsModel";
import type { SettingsService } from "../../settings/settingsService";
import type { DocumentSnapshot } from "../model/documentSnapshot";
import type { KeyValueStorage } from "../model/keyValueStorage";
import type { LayerService } from "../model/layerService";
import type { EditorStoreApi } from "./editorStoreTypes";

export type { AppSettings, CaptureImageSource, SettingsPatch };

/** The settings operations the store relies on. */
export type SettingsPort = Pick<SettingsService, "defaults" | "load" | "update">;

export interface ImageSize {
  readonly width: number;
  readonly height: number;
}

/** One screenshot-history entry as the history list keeps it. */
export interface HistoryEntry {
  readonly id: string;
  readonly createdAt: number;
  readonly thumbnailDataUrl: string;
  readonly imagePath: string | null;
  readonly imageDataUrl: string | null;
  readonly width: number;
  readonly height: number;
  readonly snapshot: DocumentSnapshot;
}

/** The screenshot-history list operations the store calls. */
export interface HistoryEntriesPort {
  /** The stored entries, newest first, cut to the history limit. */
  trimToMax(): readonly HistoryEntry[];
  list(): readonly HistoryEntry[];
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
  /** Starts the redaction scan when a redaction tool is picked. */
  readonly startRedactionScan?: (mode: RedactionMode, store: EditorStoreApi) => void | Promise<void>;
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
  readonly history?: HistoryEntriesPort;
  readonly hooks?: EditorFeatureHooks;
  readonly layerService?: LayerService;
  readonly now?: () => number;
}
