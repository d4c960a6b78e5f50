import { browserClipboard, createClipboardService } from "./clipboardService";
import { CLIPBOARD_CLEAR_DELAY_MS, clipboardClearDelayMs } from "./clearDelay";
import { desktopOutputShell } from "./outputShell";

export { CLIPBOARD_CLEAR_DELAY_MS };

export interface ClipboardClearerDeps {
  readonly isAvailable: () => boolean;
  readonly readFingerprint: () => Promise<string | null>;
  readonly clear: () => Promise<void>;
  readonly setTimer: (run: () => void, delayMs: number) => unknown;
  readonly clearTimer: (timer: unknown) => void;
  /** The delay of each new clear, read when it is armed; the normal minute when absent. */
  readonly delayMs?: () => number;
}

/**
 * Clears the clipboard a minute after a copy, but only when it still holds the very image
 * copied (by fingerprint): whatever the user copied since is left alone. One pending clear at
 * a time; a new copy re-arms it.
 */
export function createClipboardClearer(deps: ClipboardClearerDeps) {
  let timer: unknown = null;
  let remembered: string | null = null;
  // Advanced by every arm and cancel, so a check still reading when the user copies again stands down.
  let generation = 0;

  function cancel(): void {
    generation += 1;
    if (timer !== null) deps.clearTimer(timer);
    timer = null;
    remembered = null;
  }

  async function clearIfStillOurs(fingerprint: string, armedAt: number): Promise<void> {
    if (!deps.isAvailable()) return;
    try {
      const current = await deps.readFingerprint();
      if (current === fingerprint && armedAt === generation) await deps.clear();
    } catch {
      // A clipboard that cannot be read is left as it is.
    }
  }

  return {
    arm(fingerprint: string | null): void {
      cancel();
      if (fingerprint === null) return;
      remembered = fingerprint;
      const armedAt = generation;
      timer = deps.setTimer(() => {
        timer = null;
        remembered = null;
        void clearIfStillOurs(fingerprint, armedAt);
      }, deps.delayMs?.() ?? CLIPBOARD_CLEAR_DELAY_MS);
    },
    cancel,
    /** The fingerprint waiting to be cleared, if any. */
    pending: (): string | null => remembered,
  };
}

export type ClipboardClearer = ReturnType<typeof createClipboardClearer>;

const pageClipboard = createClipboardService({
  shell: desktopOutputShell,
  browser: browserClipboard,
  cancelPendingClear: () => ephemeralClipboardClearer.cancel(),
});

/** The page's one clearer. */
export const ephemeralClipboardClearer: ClipboardClearer = createClipboardClearer({
  isAvailable: desktopOutputShell.isAvailable,
  readFingerprint: () => pageClipboard.readClipboardFingerprint(),
  clear: () => pageClipboard.clear(),
  setTimer: (run, delayMs) => setTimeout(run, delayMs),
  clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
  delayMs: () => clipboardClearDelayMs(() => globalThis.localStorage as Storage | undefined),
});
