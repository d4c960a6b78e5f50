import { exportService } from "../editor/render/exportService";
import { fail, failWith, ok, type Result } from "../services/result";
import { decodeCoreError } from "../services/coreErrors";
import { isStandardBase64 } from "./base64Bytes";
import type { OutputShell } from "./outputShell";

/** The browser's own clipboard, used when the page runs outside the desktop shell. */
export interface BrowserClipboard {
  writePng(bytes: Uint8Array): Promise<void>;
  writeText(text: string): Promise<void>;
}

export interface CopiedImage {
  /** Identifies the copied image on the clipboard later; null outside the shell. */
  readonly fingerprint: string | null;
}

export interface ClipboardServiceDeps {
  readonly shell: OutputShell;
  readonly browser: BrowserClipboard;
  /** Stops a pending timed clear: copied text replaces the image it was meant for. */
  readonly cancelPendingClear: () => void;
}

export const browserClipboard: BrowserClipboard = {
  async writePng(bytes) {
    const blob = new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "image/png" });
    await navigator.clipboard.write([new ClipboardItem({ "image/png": blob })]);
  },
  writeText: (text) => navigator.clipboard.writeText(text),
};

/** Computed by the core from the resource's pixels, which never travel to the page. */
const fingerprintOf = (shell: OutputShell, rid: number): Promise<string> => shell.imageFingerprint(rid);

export function createClipboardService({ shell, browser, cancelPendingClear }: ClipboardServiceDeps) {
  async function copyInShell(pngBase64: string): Promise<CopiedImage> {
    const rid = await shell.imageFromBytes(pngBase64);
    try {
      await shell.writeClipboardImage(rid);
      return { fingerprint: await fingerprintOf(shell, rid) };
    } finally {
      await shell.dropImage(rid).catch(() => undefined);
    }
  }

  async function copyToClipboard(pngBase64: string): Promise<Result<CopiedImage>> {
    if (pngBase64 === "") return fail("status.nothing_to_copy");
    if (!isStandardBase64(pngBase64)) return fail("errors.failed_to_decode_png_bytes");
    try {
      if (shell.isAvailable()) return ok(await copyInShell(pngBase64));
      const bytes = exportService.base64ToBytes(pngBase64);
      if (!bytes.ok) return bytes;
      await browser.writePng(bytes.data);
      return ok({ fingerprint: null });
    } catch (error) {
      return failWith(decodeCoreError(error, "Copy failed"));
    }
  }

  return {
    copyToClipboard,

    /** The same for a PNG data URL; a URL without a payload fails with its own message. */
    async copyImageDataUrl(dataUrl: string): Promise<Result<CopiedImage>> {
      const payload = exportService.dataUrlToBase64(dataUrl);
      return payload.ok ? copyToClipboard(payload.data) : payload;
    },

    async copyText(text: string): Promise<Result<true>> {
      if (text === "") return fail("status.nothing_to_copy");
      cancelPendingClear();
      try {
        if (shell.isAvailable()) await shell.writeClipboardText(text);
        else await browser.writeText(text);
        return ok(true);
      } catch (error) {
        return failWith(decodeCoreError(error, "Copy failed"));
      }
    },

    /** The fingerprint of the image on the clipboard now; null when there is none or outside the shell. */
    async readClipboardFingerprint(): Promise<string | null> {
      if (!shell.isAvailable()) return null;
      const rid = await shell.readClipboardImage();
      if (rid === null) return null;
      try {
        return await fingerprintOf(shell, rid);
      } finally {
        await shell.dropImage(rid).catch(() => undefined);
      }
    },

    clear: () => shell.clearClipboard(),
  };
}

export type ClipboardService = ReturnType<typeof createClipboardService>;
