// The page's output services, built once over the real shell, storage and browser facilities.
import type { KeyValueStorage } from "../editor/model/keyValueStorage";
import { heldImages } from "../editor/render/heldImages";
import type { OutputPort } from "../editor/store/ports";
import { pageChannel } from "../services/coreChannel";
import { ok } from "../services/result";
import { ephemeralClipboardClearer } from "./clipboardClearer";
import { browserClipboard, createClipboardService } from "./clipboardService";
import { copyImageWithClearer, type OwnClipboardWatcher } from "./copyFlow";
import { createHistoryFiles } from "./historyFiles";
import { createHistoryStore } from "./historyStore";
import { makeHistoryThumbnail } from "./historyThumbnail";
import { desktopOutputShell } from "./outputShell";
import { printDataUrl } from "./printService";
import { printInShell } from "./shellPrint";
import { browserDownload, createSaveService } from "./saveService";

export const pageClipboard = createClipboardService({
  shell: desktopOutputShell,
  browser: browserClipboard,
  cancelPendingClear: () => ephemeralClipboardClearer.cancel(),
});

export const pageSaveService = createSaveService({ shell: desktopOutputShell, download: browserDownload });

/** The bytes behind an object URL the page holds, as a data URL. */
async function objectUrlDataUrl(url: string): Promise<string> {
  const blob = await (await fetch(url)).blob();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("read failed"));
    reader.readAsDataURL(blob);
  });
}

const historyFiles = createHistoryFiles({
  isAvailable: desktopOutputShell.isAvailable,
  invoke: pageChannel.invoke,
  servedUrlOf: (url) => heldImages.servedUrlOf(url),
  readAsDataUrl: objectUrlDataUrl,
});

/** The history files; a held capture being written stays held until the write has ended. */
export const pageHistoryFiles: typeof historyFiles = {
  ...historyFiles,
  async saveOriginalScreenshot(imageUrl) {
    const unpin = heldImages.pin(imageUrl);
    try {
      return await historyFiles.saveOriginalScreenshot(imageUrl);
    } finally {
      unpin();
    }
  },
};

export function createPageHistoryStore(storage: KeyValueStorage) {
  return createHistoryStore({
    storage,
    makeThumbnail: makeHistoryThumbnail,
    savedScreenshots: {
      list: () => pageHistoryFiles.listSavedScreenshots(),
      load: (path) => pageHistoryFiles.loadOriginalScreenshot(path, null),
    },
  });
}

/** Copy, save and print for the editor store; the clipboard watcher joins when it exists. */
export function createPageOutput(watcher?: OwnClipboardWatcher): OutputPort {
  return {
    copyImage: (dataUrl, ephemeral) =>
      copyImageWithClearer(dataUrl, ephemeral, {
        clipboard: pageClipboard,
        clearer: ephemeralClipboardClearer,
        ...(watcher === undefined ? {} : { watcher }),
      }),
    saveImage: (dataUrl, suggestedName) => pageSaveService.saveDataUrl(dataUrl, suggestedName),
    printImage: async (dataUrl) => {
      if (pageChannel.isDesktopShell()) return printInShell(dataUrl);
      // Outside the shell the browser's own print dialog stands in; it always opens.
      const printed = await printDataUrl(dataUrl);
      return printed.ok ? ok({ dialog: "shown" as const, finished: null }) : printed;
    },
  };
}
