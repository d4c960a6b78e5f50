import { exportService } from "../editor/render/exportService";
import { ok, type Result } from "../services/result";
import type { ClipboardClearer } from "./clipboardClearer";
import type { ClipboardService } from "./clipboardService";

/**
 * The system clipboard watcher, told about the program's own copies so it does not take them
 * for new screenshots. Its suspension is counted: every suspend is matched by a resume.
 */
export interface OwnClipboardWatcher {
  suspend(): void;
  resume(): void;
  noteOwnClipboardImageFromBase64(pngBase64: string, fingerprint: string | null): void | Promise<void>;
}

export interface CopyFlowDeps {
  readonly clipboard: Pick<ClipboardService, "copyToClipboard">;
  readonly clearer: Pick<ClipboardClearer, "arm">;
  readonly watcher?: OwnClipboardWatcher;
}

export interface CopyOutcome {
  /** True when the timed clear was armed for this image. */
  readonly willClear: boolean;
}

/**
 * Copies a flattened PNG data URL as the Copy action does: the watcher is suspended around the
 * copy and learns the image is the program's own, and with `ephemeral` the clipboard is
 * cleared again after a minute if it still holds this image.
 */
export async function copyImageWithClearer(
  dataUrl: string,
  ephemeral: boolean,
  { clipboard, clearer, watcher }: CopyFlowDeps,
): Promise<Result<CopyOutcome>> {
  const payload = exportService.dataUrlToBase64(dataUrl);
  if (!payload.ok) return payload;
  watcher?.suspend();
  try {
    const copied = await clipboard.copyToClipboard(payload.data);
    if (!copied.ok) return copied;
    await watcher?.noteOwnClipboardImageFromBase64(payload.data, copied.data.fingerprint);
    if (ephemeral && copied.data.fingerprint !== null) {
      clearer.arm(copied.data.fingerprint);
      return ok({ willClear: true });
    }
    return ok({ willClear: false });
  } finally {
    watcher?.resume();
  }
}
