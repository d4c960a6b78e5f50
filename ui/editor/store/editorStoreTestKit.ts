import { DEFAULT_CAPTURE_ENVIRONMENT } from "../../capture/captureEnvironment";
import { fail, ok, type Result } from "../../services/result";
import type { DocumentSnapshot } from "../model/documentSnapshot";
import { DEFAULT_FRAME_STYLE } from "../model/frameStyle";
import { createMemoryStorage, type KeyValueStorage } from "../model/keyValueStorage";
import { createLayerIdSequence } from "../model/layerIds";
import { createLayerService, type LayerService } from "../model/layerService";
import { createEditorStore } from "./editorStore";
import type { EditorStoreApi } from "./editorStoreTypes";
import { cloneDefaults } from "../../settings/settingsModel";
import type { AppSettings, CapturePort, EditorStoreDeps, HistoryEntry, ImageSize, SettingsPatch, SettingsPort } from "./ports";

/** A data URL the fake decoder understands: it carries the image size in its payload. */
export function fakeImage(width: number, height: number, tag = ""): string {
  return `data:image/png;base64,${width}x${height}${tag}`;
}

/** Decodes `fakeImage` URLs at once and refuses anything else, like a browser would a broken image. */
export async function decodeFakeImage(dataUrl: string): Promise<Result<ImageSize>> {
  const match = /base64,(\d+)x(\d+)/.exec(dataUrl);
  if (match === null) return fail("decode failed");
  return ok({ width: Number(match[1]), height: Number(match[2]) });
}

export function fakeEntry(id: string, snapshot: DocumentSnapshot = { layers: [], frameStyle: DEFAULT_FRAME_STYLE }): HistoryEntry {
  return { id, createdAt: 0, thumbnailDataUrl: "", imagePath: null, imageDataUrl: fakeImage(1, 1), width: 1, height: 1, snapshot };
}

/** Settings kept in memory; `update` lays the patch over the record and can be told to refuse. */
export function fakeSettingsPort(stored: Partial<AppSettings> = {}) {
  const port = {
    refuseWith: null as string | null,
    defaults: cloneDefaults,
    load: async (): Promise<AppSettings> => ({ ...cloneDefaults(), ...stored }),
    update: async (current: AppSettings, patch: SettingsPatch): Promise<Result<AppSettings>> =>
      port.refuseWith === null ? ok({ ...current, ...patch } as AppSettings) : fail(port.refuseWith),
  } satisfies SettingsPort & { refuseWith: string | null };
  return port;
}

/** A capture port for tests that do not capture: the default session, and no capture at all. */
export function idleCapturePort(): CapturePort {
  return {
    getCaptureEnvironment: async () => ok(DEFAULT_CAPTURE_ENVIRONMENT),
    startFullscreenCapture: async () => fail("no capture in this test"),
    revealMainWindow: async () => undefined,
  };
}

export interface TestKit {
  readonly store: EditorStoreApi;
  readonly layers: LayerService;
  readonly storage: KeyValueStorage;
}

export function createTestKit(overrides: Partial<EditorStoreDeps> = {}): TestKit {
  const layers = createLayerService(createLayerIdSequence());
  const storage = overrides.storage ?? createMemoryStorage();
  const store = createEditorStore({
    storage,
    settings: fakeSettingsPort(),
    initialSettings: cloneDefaults(),
    applyUiLanguagePreference: () => "en",
    syncTrayLabels: () => undefined,
    cancelClipboardClear: () => undefined,
    decodeImage: decodeFakeImage,
    prepareImportedImageFile: async () => fail("errors.image_file_is_empty"),
    capture: idleCapturePort(),
    layerService: layers,
    now: () => 1_700_000_000_000,
    ...overrides,
  });
  return { store, layers, storage };
}

/** Adds `count` rectangles through the store, one undo step each; returns their ids. */
export function addRects(kit: TestKit, count: number): string[] {
  return Array.from({ length: count }, (_, i) => {
    const layer = kit.layers.createRectLayer({ x: i, y: i, width: 20, height: 10 }, "#ef4444", 3, "transparent");
    if (!layer.ok) throw new Error(layer.error.key);
    kit.store.getState().addLayer(layer.data);
    return layer.data.id;
  });
}

/** A kit with a 1000 × 500 image loaded and `count` rectangles on it. */
export async function kitWithRects(count: number, overrides: Partial<EditorStoreDeps> = {}): Promise<TestKit> {
  const kit = createTestKit(overrides);
  await kit.store.getState().loadImageDataUrl(fakeImage(1000, 500));
  addRects(kit, count);
  return kit;
}
