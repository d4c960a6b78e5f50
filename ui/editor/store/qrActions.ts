import { parseHttpUrl } from "../../recognition/search/externalUrl";
import type { QrActions } from "./editorStoreTypes";
import type { StoreContext } from "./storeContext";

/**
 * QR codes in the open image. Every scan takes a number; a scan whose number has moved on, or
 * whose image is no longer shown, is dropped without a word. A new scan, or `cancelQrScan`, ends
 * the running one at once. Detection failures stay silent.
 */
export function createQrActions(ctx: StoreContext): QrActions {
  let latestScan = 0;
  let running: AbortController | null = null;

  const cancelRunning = () => {
    running?.abort();
    running = null;
  };

  return {
    async scanQrCodes() {
      cancelRunning();
      const image = ctx.get().imageDataUrl;
      if (image === null || ctx.deps.qr === undefined) return ctx.set({ qrHits: [], qrScanning: false });
      latestScan += 1;
      const scan = latestScan;
      const loadCounter = ctx.get().loadCounter;
      const controller = new AbortController();
      running = controller;
      ctx.set({ qrScanning: true, qrHits: [] });
      const detected = await ctx.deps.qr.detectQrCodes(image, controller.signal);
      if (running === controller) running = null;
      const state = ctx.get();
      if (controller.signal.aborted || scan !== latestScan || state.loadCounter !== loadCounter || state.imageDataUrl !== image) return;
      if (!detected.ok) return ctx.set({ qrScanning: false, qrHits: [] });
      const count = detected.data.length;
      ctx.set({
        qrHits: detected.data,
        qrScanning: false,
        ...(count > 0 ? { statusMessage: { key: "status.found_count_qr_code_s_click_to_open", params: { count } } } : {}),
      });
    },

    cancelQrScan() {
      if (running === null) return;
      cancelRunning();
      ctx.set({ qrScanning: false });
    },

    async openQrHit(id) {
      const hit = ctx.get().qrHits.find((candidate) => candidate.id === id);
      if (hit === undefined) return ctx.set({ statusMessage: { key: "status.qr_code_not_found" } });
      const url = parseHttpUrl(hit.data);
      if (url !== null) {
        const opened = ctx.deps.openUrl === undefined ? null : await ctx.deps.openUrl(hit.data.trim());
        return ctx.set({ statusMessage: opened === null ? { key: "Failed to open URL" } : opened.ok ? { key: "status.opened_qr_link" } : opened.error });
      }
      const copied = ctx.deps.copyText === undefined ? null : await ctx.deps.copyText(hit.data);
      ctx.set({ statusMessage: copied === null ? { key: "Copy failed" } : copied.ok ? { key: "status.qr_content_copied" } : copied.error });
    },
  };
}
