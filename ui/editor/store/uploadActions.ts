import { resolveFilenamePattern } from "../../output/exportFilename";
import { failWith, type Result } from "../../services/result";
import { exportService } from "../render/exportService";
import type { UploadActions } from "./editorStoreTypes";
import type { ExportRequest } from "./ports";
import type { StoreContext } from "./storeContext";

const CANCELLED = "errors.upload.cancelled";

function currentExport(ctx: StoreContext): ExportRequest {
  const { imageDataUrl, imageNaturalWidth, imageNaturalHeight, frameStyle, layers } = ctx.get();
  return { imageDataUrl, imageNaturalWidth, imageNaturalHeight, frameStyle, layers };
}

const UNAVAILABLE = { key: "Upload is unavailable in this window" };

/** The flattened image's PNG payload, or the failure to show. */
async function composePayload(ctx: StoreContext): Promise<Result<string>> {
  const composed = ctx.deps.exportPng === undefined ? failWith(UNAVAILABLE) : await ctx.deps.exportPng(currentExport(ctx));
  return composed.ok ? exportService.dataUrlToBase64(composed.data) : composed;
}

export function createUploadActions(ctx: StoreContext): UploadActions {
  let running: { controller: AbortController; providerId: string } | null = null;
  // The trail names the host and the outcome, never the link or the image.
  const breadcrumb = (event: string, detail: string) => ctx.deps.breadcrumb?.(event, detail);

  async function send(providerId: string, signal: AbortSignal): Promise<void> {
    const payload = await composePayload(ctx);
    if (signal.aborted) return;
    if (!payload.ok) return ctx.set({ statusMessage: payload.error });
    const upload = ctx.deps.upload;
    if (upload === undefined) return ctx.set({ statusMessage: UNAVAILABLE });
    const { customSftp, customS3, exportFilenamePattern, imgurClientId } = ctx.get().settings;
    const filename = resolveFilenamePattern(exportFilenamePattern);
    const sent = await upload.upload(providerId, payload.data, { customSftp, customS3, filename, imgurClientId }, signal);
    if (signal.aborted) return;
    if (!sent.ok) {
      breadcrumb("upload.fail", `${providerId} ${sent.error.key}`);
      return ctx.set({ statusMessage: sent.error });
    }
    breadcrumb("upload.done", providerId);
    const { url } = sent.data;
    const copied = await upload.copyText(url);
    ctx.set({ statusMessage: { key: copied.ok ? "status.link_copied_url" : "status.uploaded_url", params: { url } } });
  }

  return {
    async uploadExport(providerId) {
      const { settings, imageDataUrl } = ctx.get();
      if (settings.localOnlyMode) return ctx.set({ statusMessage: { key: "status.image_upload_is_unavailable_in_local_only_mode" } });
      if (!settings.uploadEnabled) return ctx.set({ statusMessage: { key: "status.image_upload_is_disabled_in_settings" } });
      if (imageDataUrl === null) return ctx.set({ statusMessage: { key: "status.nothing_to_upload" } });
      running?.controller.abort();
      const controller = new AbortController();
      running = { controller, providerId };
      breadcrumb("upload.start", providerId);
      ctx.set({ statusMessage: { key: "status.uploading" }, uploadPending: true });
      try {
        await send(providerId, controller.signal);
      } finally {
        if (running?.controller === controller) {
          running = null;
          ctx.set({ uploadPending: false });
        }
      }
    },

    cancelUpload() {
      if (running === null) return;
      running.controller.abort();
      breadcrumb("upload.cancelled", running.providerId);
      running = null;
      ctx.set({ uploadPending: false, statusMessage: { key: CANCELLED } });
    },
  };
}
