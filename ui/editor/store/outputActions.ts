import type { MessageRecord, Result } from "../../services/result";
import { resolveFilenamePattern } from "../../output/exportFilename";
import { printFinishStatus, printStartStatus } from "../../output/printOutcome";
import type { OutputActions } from "./editorStoreTypes";
import type { ExportRequest } from "./ports";
import type { StoreContext } from "./storeContext";

const SAVE_CANCELLED = "Save cancelled";

/** The flattened export of what is shown now: image, frame style and every layer. */
function currentExport(ctx: StoreContext): ExportRequest {
  const { imageDataUrl, imageNaturalWidth, imageNaturalHeight, frameStyle, layers } = ctx.get();
  return { imageDataUrl, imageNaturalWidth, imageNaturalHeight, frameStyle, layers };
}

function missingPort(action: string): Result<never> {
  return { ok: false, error: { key: `${action} is unavailable in this window` } };
}

/** Shows a status, composes the PNG, and returns it; a failure is already shown as the status. */
async function composeForOutput(ctx: StoreContext, busy: MessageRecord): Promise<string | null> {
  ctx.set({ statusMessage: busy });
  const composed = ctx.deps.exportPng === undefined ? missingPort("Export") : await ctx.deps.exportPng(currentExport(ctx));
  if (composed.ok) return composed.data;
  ctx.set({ statusMessage: composed.error });
  return null;
}

export function createOutputActions(ctx: StoreContext): OutputActions {
  return {
    async copyExport() {
      if (ctx.get().imageDataUrl === null) return ctx.set({ statusMessage: { key: "status.nothing_to_copy" } });
      const dataUrl = await composeForOutput(ctx, { key: "status.copying" });
      if (dataUrl === null) return;
      const output = ctx.deps.output;
      const copied = output === undefined ? missingPort("Copy") : await output.copyImage(dataUrl, ctx.get().settings.ephemeralClipboard);
      if (!copied.ok) return ctx.set({ statusMessage: copied.error });
      const key = copied.data.willClear ? "status.copied_to_clipboard_will_clear_in_60s" : "status.copied_to_clipboard";
      ctx.set({ statusMessage: { key } });
    },

    async saveExport() {
      if (ctx.get().imageDataUrl === null) return ctx.set({ statusMessage: { key: "status.nothing_to_export" } });
      const dataUrl = await composeForOutput(ctx, { key: "status.exporting" });
      if (dataUrl === null) return;
      const name = resolveFilenamePattern(ctx.get().settings.exportFilenamePattern);
      const output = ctx.deps.output;
      const saved = output === undefined ? missingPort("Save") : await output.saveImage(dataUrl, name);
      if (saved.ok) return ctx.set({ statusMessage: { key: "status.exported_path", params: { path: saved.data } } });
      // Cancelling the dialog is the user's choice, not a failure to report.
      ctx.set({ statusMessage: saved.error.key === SAVE_CANCELLED ? null : saved.error });
    },

    async printExport() {
      if (ctx.get().imageDataUrl === null) return ctx.set({ statusMessage: { key: "status.nothing_to_print" } });
      const dataUrl = await composeForOutput(ctx, { key: "status.printing" });
      if (dataUrl === null) return;
      const output = ctx.deps.output;
      const printed = output === undefined ? missingPort("Print") : await output.printImage(dataUrl);
      if (!printed.ok) return ctx.set({ statusMessage: printed.error });
      ctx.set({ statusMessage: printStartStatus(printed.data.dialog) });
      if (printed.data.finished !== null) ctx.set({ statusMessage: printFinishStatus(await printed.data.finished) });
    },
  };
}
