// The page's off-thread export: the framed picture's worker is served from the page's own assets.
import { displayUrl } from "./displayUrl";
import { exportService } from "./exportService";
import { createOffThreadCompose } from "./offThreadCompose";

export const composeOffThread = createOffThreadCompose({
  spawn: () =>
    typeof Worker === "undefined" || typeof OffscreenCanvas === "undefined"
      ? null
      : new Worker(new URL("./framedPng.worker.ts", import.meta.url), { type: "module", name: "framed-png" }),
  composeOnPage: exportService.composePngDataUrl,
  loadUrl: displayUrl,
});
