import type { Result } from "../../services/result";
import { imageFingerprint } from "../../recognition/ocr/imageFingerprint";
import type { OcrRecognition, StoredOcrResult } from "../../recognition/ocr/ocrToken";
import type { OcrActions } from "./editorStoreTypes";
import type { OcrJobSlot } from "./ocrJob";
import type { StoreContext } from "./storeContext";

const OCR_CANCELLED = "OCR cancelled";

function missing(what: string): Result<never> {
  return { ok: false, error: { key: `${what} is unavailable in this window` } };
}

/**
 * Text recognition for copying. One job runs at a time under one cancellation handle, which
 * Stop fires from any step; a result for an image that has since left is dropped.
 */
export function createOcrActions(ctx: StoreContext, jobs: OcrJobSlot): OcrActions {
  const breadcrumb = (event: string, detail?: string) => ctx.deps.breadcrumb?.(event, detail);

  async function copyText(text: string): Promise<void> {
    if (text.trim() === "") return ctx.set({ statusMessage: { key: "status.nothing_to_copy" } });
    const copied = ctx.deps.copyText === undefined ? missing("Copy") : await ctx.deps.copyText(text);
    ctx.set({ statusMessage: copied.ok ? { key: "status.text_copied" } : copied.error });
  }

  return {
    async runOcrForCopy(options = {}) {
      const state = ctx.get();
      const image = state.imageDataUrl;
      if (image === null) return ctx.set({ statusMessage: { key: "status.load_or_capture_an_image_first" } });
      if (state.ocrScanning || jobs.current !== null) return;
      const fingerprint = imageFingerprint(image);
      const stored = state.ocrResult;
      if (options.force !== true && stored !== null && stored.imageFingerprint === fingerprint) {
        ctx.set({ ocrPanelOpen: true, statusMessage: { key: "status.ocr_text_ready" }, activeTool: "select" });
        return;
      }
      const controller = new AbortController();
      jobs.current = controller;
      breadcrumb("ocr.start", "copy");
      // The panel opens at once so the running job, and its Stop, are in view.
      ctx.set({ ocrScanning: true, ocrPanelOpen: true, statusMessage: { key: "status.running_ocr" }, activeTool: "select" });
      try {
        // Local-only mode keeps recognition on the machine: no remote language data either.
        const recognised: Result<OcrRecognition> =
          ctx.deps.ocr === undefined
            ? missing("Text recognition")
            : await ctx.deps.ocr.recognize(image, undefined, controller.signal, { localOnly: ctx.get().settings.localOnlyMode });
        if (controller.signal.aborted) {
          breadcrumb("ocr.aborted", "copy");
          if (jobs.current === controller) ctx.set({ ocrScanning: false });
          return;
        }
        if (!recognised.ok) {
          breadcrumb("ocr.fail", "copy");
          return ctx.set({ ocrScanning: false, statusMessage: recognised.error });
        }
        if (ctx.get().imageDataUrl !== image) {
          breadcrumb("ocr.stale", "copy");
          return ctx.set({ ocrScanning: false });
        }
        const count = recognised.data.tokens.length;
        breadcrumb("ocr.done", `copy tokens=${count}`);
        const result: StoredOcrResult = { ...recognised.data, imageFingerprint: fingerprint };
        ctx.set({
          ocrScanning: false,
          ocrResult: result,
          ocrPanelOpen: true,
          statusMessage:
            count > 0 ? { key: "status.ocr_ready_count_words_click_text_to_copy", params: { count } } : { key: "status.ocr_finished_no_text_found" },
        });
      } finally {
        if (jobs.current === controller) jobs.current = null;
      }
    },

    stopOcrScan() {
      if (!ctx.get().ocrScanning && jobs.current === null) return;
      breadcrumb("ocr.stop");
      const controller = jobs.current;
      jobs.current = null;
      controller?.abort();
      ctx.set({ ocrScanning: false, statusMessage: { key: OCR_CANCELLED } });
    },

    setOcrPanelOpen(open) {
      ctx.set({ ocrPanelOpen: open });
    },

    setOcrRedactGranularity(granularity) {
      ctx.set({ ocrRedactGranularity: granularity });
    },

    setOcrTextViewMode(mode) {
      ctx.set({ ocrTextViewMode: mode });
    },

    copyOcrSelection: copyText,

    async copyAllOcrText() {
      const stored = ctx.get().ocrResult;
      await copyText(stored?.text ?? "");
    },
  };
}
