import { exportService } from "../editor/render/exportService";
import { fail, failWith, ok, type Result } from "../services/result";
import { decodeCoreError } from "../services/coreErrors";
import type { OutputShell } from "./outputShell";

/** The failure a cancelled save dialog gives; callers show no message for it. */
export const SAVE_CANCELLED = "Save cancelled";

export const PNG_FILTER = { name: "PNG", extensions: ["png"] } as const;

/** Starts a browser download of a data URL under a file name (outside the desktop shell). */
export type Download = (dataUrl: string, fileName: string) => void;

export const browserDownload: Download = (dataUrl, fileName) => {
  const link = document.createElement("a");
  link.href = dataUrl;
  link.download = fileName;
  link.rel = "noopener";
  document.body.appendChild(link);
  link.click();
  link.remove();
};

export function createSaveService({ shell, download }: { shell: OutputShell; download: Download }) {
  async function saveToDisk(pngBase64: string, suggestedName: string): Promise<Result<string>> {
    if (pngBase64 === "") return fail("errors.nothing_to_save");
    try {
      if (!shell.isAvailable()) {
        download(`data:image/png;base64,${pngBase64}`, suggestedName);
        return ok(suggestedName);
      }
      const path = await shell.showSaveDialog({ defaultPath: suggestedName, filters: [PNG_FILTER] });
      if (path === null) return fail(SAVE_CANCELLED);
      // The path is used exactly as chosen: no extension is added behind the user's back.
      await shell.savePngFile(path, pngBase64);
      return ok(path);
    } catch (error) {
      return failWith(decodeCoreError(error, "Save failed"));
    }
  }

  return {
    saveToDisk,
    /** The same for a PNG data URL; a URL without a payload fails with its own message. */
    async saveDataUrl(dataUrl: string, suggestedName: string): Promise<Result<string>> {
      const payload = exportService.dataUrlToBase64(dataUrl);
      return payload.ok ? saveToDisk(payload.data, suggestedName) : payload;
    },
  };
}

export type SaveService = ReturnType<typeof createSaveService>;
