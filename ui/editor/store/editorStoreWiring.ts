// The one place where the editor store meets the real modules of the page. Everything the
// store needs from outside arrives through `EditorStoreDeps`; tests build their own.
import { captureEnvironmentService } from "../../capture/captureEnvironmentService";
import { createCaptureWindowService } from "../../capture/captureWindowService";
import { pageChannel } from "../../services/coreChannel";
import { applyUiLanguagePreference } from "../../i18n";
import { autostartService } from "../../desktop/autostartService";
import { imageImportService } from "../../desktop/imageImportService";
import { systemClipboardCaptureService } from "../../desktop/systemClipboardCaptureService";
import { ephemeralClipboardClearer } from "../../output/clipboardClearer";
import { afterImageShown, canvasImagePainted, canvasShowsImage } from "../../output/imageShown";
import { createCaptureCopyFollower, createHistoryFollower } from "../../output/loadFollowers";
import { createPageHistoryStore, createPageOutput, pageClipboard, pageHistoryFiles } from "../../output/pageOutput";
import { pageOcrService, pageOcrWarmUp } from "../../recognition/ocr/pageOcr";
import { pageAiClient, runAiStep, shouldRunAi } from "../../recognition/ai";
import type { AiRedactionStep } from "../../recognition/redaction/aiStep";
import { pageQrDetector } from "../../recognition/qr/pageQrDetector";
import { openExternalUrl } from "../../recognition/search/externalUrl";
import { pageUrlOpener } from "../../recognition/search/pageUrlOpener";
import { recordBreadcrumb } from "../../services/breadcrumbs";
import { pageUploadDispatcher } from "../../output/upload/pageUploads";
import { settingsService } from "../../settings/settingsService";
import { syncTrayLabels } from "../../desktop/trayLabels";
import { cropService } from "../render/cropService";
import { exportService } from "../render/exportService";
import { composeOffThread } from "../render/pageOffThreadCompose";
import { heldImages } from "../render/heldImages";
import { decodeImageDataUrl } from "./browserImageDecoder";
import { resolveBrowserStorage } from "./browserStorage";
import { autoRedactionFollower } from "./redactionFollower";
import { createEditorStore } from "./editorStore";
import type { EditorStoreApi } from "./editorStoreTypes";
import type { EditorStoreDeps, ImageLoadFollower } from "./ports";
import { markLoadStep } from "../../services/loadMarks";

/** The follower, held until the editor canvas has painted the loaded image. */
const afterCanvasPaint = (follower: ImageLoadFollower): ImageLoadFollower =>
  afterImageShown(follower, canvasShowsImage, { painted: canvasImagePainted });

/** The follower, marking on the page's timeline when it starts and when it is done. */
function marked(step: string, follower: ImageLoadFollower): ImageLoadFollower {
  return async (load, store) => {
    markLoadStep(`${step}-started`);
    try {
      await follower(load, store);
    } finally {
      markLoadStep(`${step}-done`);
    }
  };
}

/** The scan's AI step over the page's AI client: requests leave through the core's HTTP client. */
function pageAiRedactionStep(): AiRedactionStep {
  const client = pageAiClient();
  return { shouldRunAi, run: (text, settings, existing, signal) => runAiStep(text, settings, existing, client, signal) };
}

export function createPageEditorDeps(): EditorStoreDeps {
  const storage = resolveBrowserStorage();
  const history = createPageHistoryStore(storage);
  // The clipboard watcher is told about the program's own copies and the desktop tool's images.
  const output = createPageOutput(systemClipboardCaptureService);
  const captureWindowService = createCaptureWindowService({
    channel: pageChannel,
    clipboardWatcher: systemClipboardCaptureService,
  });
  const exportPng = exportService.composePngDataUrl;
  return {
    storage,
    settings: settingsService,
    applyUiLanguagePreference,
    syncTrayLabels,
    cancelClipboardClear: () => ephemeralClipboardClearer.cancel(),
    decodeImage: decodeImageDataUrl,
    releaseUnreachableImages: (reachable) => heldImages.keepOnly(reachable),
    prepareImportedImageFile: (file) => imageImportService.prepareImportedImageFile(file),
    capture: {
      getCaptureEnvironment: () => captureEnvironmentService.getCaptureEnvironment(),
      startFullscreenCapture: (options) => captureWindowService.startFullscreenCapture(options),
      revealMainWindow: () => captureWindowService.revealMainWindow(),
    },
    history,
    historyRecords: history,
    historyFiles: pageHistoryFiles,
    cropImage: (dataUrl, bounds) => cropService.cropToDataUrl(dataUrl, bounds),
    exportPng,
    output,
    upload: {
      upload: (providerId, pngBase64, options, signal) => pageUploadDispatcher.upload(providerId, pngBase64, options, signal),
      copyText: (text) => pageClipboard.copyText(text),
    },
    // Image search stages the region on catbox, the one host that needs no account.
    uploadForImageSearch: async (pngBase64, settings) => {
      const sent = await pageUploadDispatcher.upload("catbox", pngBase64, { customSftp: settings.customSftp });
      return sent.ok ? { ok: true, data: sent.data.url } : sent;
    },
    autostart: autostartService,
    ocr: pageOcrService,
    aiRedaction: pageAiRedactionStep(),
    qr: pageQrDetector,
    openUrl: (url) => openExternalUrl(url, pageUrlOpener),
    copyText: (text) => pageClipboard.copyText(text),
    breadcrumb: (event, detail) => recordBreadcrumb(event, detail),
    // A load first ends the QR scan of the image before it. Its follow-ups then start in this
    // order: history entry, QR scan, automatic redaction, clipboard copy. Each starts once the
    // image is painted. Last, the OCR engine is readied at the next quiet moment.
    hooks: {
      afterImageLoad: [
        (_load, store) => store.getState().cancelQrScan(),
        afterCanvasPaint(marked("history", createHistoryFollower(pageHistoryFiles, history))),
        afterCanvasPaint(marked("qr", (_load, store) => store.getState().scanQrCodes())),
        afterCanvasPaint(autoRedactionFollower),
        // The copy's drawing and encoding run in a worker: a large capture's would hold the page.
        afterCanvasPaint(marked("copy", createCaptureCopyFollower({ exportPng: composeOffThread, output }))),
        afterCanvasPaint(() => pageOcrWarmUp.schedule()),
      ],
    },
  };
}

const pageDeps = createPageEditorDeps();

/** Image search uploads through an image host; without one its confirmation explains that nothing is sent. */
export const imageSearchUploadsAvailable = pageDeps.uploadForImageSearch !== undefined;

/** The editor window's store. */
export const editorStore: EditorStoreApi = createEditorStore(pageDeps);
