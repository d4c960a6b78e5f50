import { translateMessage } from "../../i18n";
import { createRedactionLayer } from "../../recognition/redaction/redactionLayers";
import { redactFromTokens } from "../../recognition/redaction/redactFromTokens";
import { redactImageText, type ImageRedaction, type Recognize } from "../../recognition/redaction/redactionScan";
import { fail, type MessageRecord, type Result } from "../../services/result";
import type { RedactionMode } from "../../settings/settingsModel";
import type { AnnotationLayer } from "../model/annotationLayer";
import type { RedactionActions } from "./editorStoreTypes";
import type { OcrJobSlot } from "./ocrJob";
import { commitChanges, type StoreContext } from "./storeContext";

const MANUAL_FALLBACK = { width: 400, height: 300 };

/** Where a hand-placed redaction box starts: near the top left, sized to the image. */
export function manualRedactionBounds(imageWidth: number, imageHeight: number) {
  return {
    x: 0.15 * (imageWidth || MANUAL_FALLBACK.width),
    y: 0.15 * (imageHeight || MANUAL_FALLBACK.height),
    width: imageWidth === 0 ? 140 : Math.max(80, 0.2 * imageWidth),
    height: imageHeight === 0 ? 36 : Math.max(24, 0.04 * imageHeight),
  };
}

function foundStatus(result: ImageRedaction): MessageRecord {
  const count = result.matches.length;
  if (result.aiError === undefined) return { key: "status.ocr_found_count_item_s", params: { count } };
  return { key: "status.ocr_found_count_item_s_ai_error_error", params: { count, error: translateMessage(result.aiError) } };
}

function redactedStatus(granularity: "word" | "sentence", count: number, mode: RedactionMode): MessageRecord {
  const unit = granularity === "sentence" ? "line" : "word";
  return count === 1 ? { key: `status.redacted_${unit}_mode`, params: { mode } } : { key: `status.redacted_count_${unit}s_mode`, params: { count, mode } };
}

/**
 * The redaction scan and manual redaction. A scan recognises the image, finds sensitive values and
 * covers them in one undo step; it runs under the editor's one OCR job, so Stop ends it too, and
 * its result is dropped when stopped or when another image has been opened meanwhile.
 */
export function createRedactionActions(ctx: StoreContext, jobs: OcrJobSlot): RedactionActions {
  const breadcrumb = (event: string, detail?: string) => ctx.deps.breadcrumb?.(event, detail);
  const ai = () => ctx.deps.aiRedaction ?? null;
  const recognize: Recognize = (image, language, signal, options) =>
    ctx.deps.ocr === undefined ? Promise.resolve(fail("Text recognition is unavailable in this window")) : ctx.deps.ocr.recognize(image, language, signal, options);

  function addLayers(layers: readonly AnnotationLayer[]): Result<readonly AnnotationLayer[]> {
    let placed: readonly AnnotationLayer[] = ctx.get().layers;
    for (const layer of layers) {
      const added = ctx.layers.addLayer(placed, layer);
      if (!added.ok) return added;
      placed = added.data;
    }
    return { ok: true, data: placed };
  }

  async function scanImageForSensitiveData(style?: RedactionMode): Promise<void> {
    const state = ctx.get();
    const image = state.imageDataUrl;
    if (image === null) return ctx.set({ statusMessage: { key: "status.load_or_capture_an_image_first" } });
    if (state.ocrScanning || jobs.current !== null) return;
    const mode = style ?? state.redactionMode;
    const withAi = ai()?.shouldRunAi(state.settings) === true;
    const controller = new AbortController();
    jobs.current = controller;
    breadcrumb("ocr.start", withAi ? "redact+ai" : "redact");
    ctx.set({ ocrScanning: true, statusMessage: { key: withAi ? "status.running_ocr_ai" : "status.running_ocr" } });
    try {
      const redacted = await redactImageText(
        { recognize, maker: ctx.layers, ai: ai() },
        state.layers,
        image,
        mode,
        ctx.get().settings,
        undefined,
        controller.signal,
      );
      if (controller.signal.aborted) {
        breadcrumb("ocr.aborted", "redact");
        if (jobs.current === controller) ctx.set({ ocrScanning: false });
        return;
      }
      if (!redacted.ok) {
        breadcrumb("ocr.fail", "redact");
        return ctx.set({ ocrScanning: false, statusMessage: redacted.error });
      }
      if (ctx.get().imageDataUrl !== image) {
        breadcrumb("ocr.stale", "redact");
        return ctx.set({ ocrScanning: false });
      }
      // The scan's boxes go on top of the layers as they are now, so an edit made meanwhile stays.
      const placed = addLayers(redacted.data.layers.slice(state.layers.length));
      if (!placed.ok) return ctx.set({ ocrScanning: false, statusMessage: placed.error });
      breadcrumb("ocr.done", `redact matches=${redacted.data.matches.length}`);
      ctx.set({ ocrScanning: false });
      commitChanges(ctx, { layers: placed.data, emailHits: redacted.data.matches.length, statusMessage: foundStatus(redacted.data) });
    } finally {
      if (jobs.current === controller) jobs.current = null;
    }
  }

  return {
    scanImageForSensitiveData,

    setRedactionMode(style) {
      ctx.set({ redactionMode: style });
    },

    addManualRedaction() {
      const { redactionMode: style, imageNaturalWidth, imageNaturalHeight } = ctx.get();
      const bounds = manualRedactionBounds(imageNaturalWidth, imageNaturalHeight);
      const layer = createRedactionLayer(ctx.layers, style, bounds, `manual-${style}`);
      if (!layer.ok) return ctx.set({ statusMessage: layer.error });
      const added = ctx.layers.addLayer(ctx.get().layers, layer.data);
      if (!added.ok) return ctx.set({ statusMessage: added.error });
      commitChanges(ctx, { layers: added.data, selectedLayerId: layer.data.id, activeTool: style });
    },

    redactOcrTokens(tokens) {
      const { ocrResult, redactionMode: mode, ocrRedactGranularity: granularity } = ctx.get();
      if (tokens.length === 0) return ctx.set({ statusMessage: { key: "status.no_word_selected_to_redact" } });
      if (ocrResult === null || ocrResult.tokens.length === 0) {
        return ctx.set({ statusMessage: { key: "status.run_ocr_extract_text_first_then_click_a_word_to" } });
      }
      const made = redactFromTokens(tokens, mode, ctx.layers, { granularity, allTokens: ocrResult.tokens, skipExistingCheck: true });
      if (!made.ok) return ctx.set({ statusMessage: made.error });
      const added = addLayers(made.data);
      if (!added.ok) return ctx.set({ statusMessage: added.error });
      const last = made.data[made.data.length - 1];
      commitChanges(ctx, { layers: added.data, selectedLayerId: last?.id ?? null, statusMessage: redactedStatus(granularity, made.data.length, mode) });
    },
  };
}
