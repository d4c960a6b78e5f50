import { desktopOutputShell, type OutputShell } from "../output/outputShell";

export const CLIPBOARD_POLL_INTERVAL_MS = 500;
export const KNOWN_FINGERPRINT_LIMIT = 8;
export const MIN_CLIPBOARD_CAPTURE_SIDE = 32;
export const MIN_CLIPBOARD_CAPTURE_AREA = 8000;

export interface ClipboardPeek {
  readonly width: number;
  readonly height: number;
  readonly fingerprint: string;
}

export interface ClipboardImage extends ClipboardPeek {
  readonly dataUrl: string;
}

/** The clipboard image, read through the shell; null when there is none or it cannot be read. */
export interface ClipboardImageReader {
  peek(): Promise<ClipboardPeek | null>;
  read(): Promise<ClipboardImage | null>;
}

/** Starts a repeating timer; returns the function that stops it. */
export type IntervalTimer = (intervalMs: number, tick: () => void) => () => void;

/** Takes a picked-up image; false means it was not taken and is offered again on the next tick. */
export type PickupHandler = (dataUrl: string) => boolean | Promise<boolean>;

/** Big enough to be a screenshot: finite sides of at least 32 px and an area of at least 8000. */
export function qualifiesAsCapture(width: number, height: number): boolean {
  return (
    Number.isFinite(width) &&
    Number.isFinite(height) &&
    width >= MIN_CLIPBOARD_CAPTURE_SIDE &&
    height >= MIN_CLIPBOARD_CAPTURE_SIDE &&
    width * height >= MIN_CLIPBOARD_CAPTURE_AREA
  );
}

const browserInterval: IntervalTimer = (intervalMs, tick) => {
  const id = setInterval(tick, intervalMs);
  return () => clearInterval(id);
};

/**
 * Watches the system clipboard for images the desktop's own screenshot tool leaves there. Images
 * that were on the clipboard when it started, and the program's own copies, are never taken.
 */
export function createSystemClipboardCaptureService(reader: ClipboardImageReader, timer: IntervalTimer = browserInterval) {
  let lastSeen: string | null = null;
  const known: string[] = [];
  let polling = false;
  let suspensions = 0;
  let stopTimer: (() => void) | null = null;
  /** Advanced by every start and stop: a start whose first read finishes after a stop does nothing. */
  let generation = 0;

  function remember(fingerprint: string): void {
    if (known.includes(fingerprint)) return;
    known.push(fingerprint);
    if (known.length > KNOWN_FINGERPRINT_LIMIT) known.shift();
  }

  function clearState(): void {
    generation += 1;
    stopTimer?.();
    stopTimer = null;
    lastSeen = null;
    known.length = 0;
  }

  async function peekQuietly(): Promise<ClipboardPeek | null> {
    try {
      return await reader.peek();
    } catch {
      return null;
    }
  }

  async function pollOnce(onPickup: PickupHandler): Promise<void> {
    if (polling || suspensions > 0) return;
    polling = true;
    try {
      const peeked = await peekQuietly();
      if (peeked === null || !qualifiesAsCapture(peeked.width, peeked.height)) return;
      if (peeked.fingerprint === lastSeen || known.includes(peeked.fingerprint)) {
        lastSeen = peeked.fingerprint;
        return;
      }
      const image = await reader.read().catch(() => null);
      if (image === null || !qualifiesAsCapture(image.width, image.height)) return;
      if ((await onPickup(image.dataUrl)) === false) return;
      lastSeen = image.fingerprint;
      remember(image.fingerprint);
    } finally {
      polling = false;
    }
  }

  function noteOwnClipboardImage(fingerprint: string): void {
    remember(fingerprint);
    lastSeen ??= fingerprint;
  }

  async function noteOwnFromCurrentClipboard(): Promise<boolean> {
    const peeked = await peekQuietly();
    if (peeked === null) return false;
    remember(peeked.fingerprint);
    lastSeen = peeked.fingerprint;
    return true;
  }

  return {
    async start(onPickup: PickupHandler, intervalMs = CLIPBOARD_POLL_INTERVAL_MS): Promise<void> {
      clearState();
      const started = generation;
      const current = await peekQuietly();
      if (started !== generation) return;
      if (current !== null) {
        lastSeen = current.fingerprint;
        remember(current.fingerprint);
      }
      stopTimer?.();
      stopTimer = timer(intervalMs, () => void pollOnce(onPickup));
    },
    stopWatcher: clearState,
    stop: clearState,
    suspend(): void {
      suspensions += 1;
    },
    resume(): void {
      suspensions = Math.max(0, suspensions - 1);
    },
    noteOwnClipboardImage,
    /** The copy flow's form: the fingerprint when the copy produced one, else the clipboard's own. */
    async noteOwnClipboardImageFromBase64(_pngBase64: string, fingerprint: string | null): Promise<void> {
      if (fingerprint !== null) noteOwnClipboardImage(fingerprint);
      else await noteOwnFromCurrentClipboard();
    },
    noteOwnFromCurrentClipboard,
    isRunning: (): boolean => stopTimer !== null,
    isSuspended: (): boolean => suspensions > 0,
    pollOnce,
  };
}

export type SystemClipboardCaptureService = ReturnType<typeof createSystemClipboardCaptureService>;

/** Reads the clipboard's image through the shell's clipboard and image services. */
export function createShellClipboardImageReader(shell: OutputShell = desktopOutputShell): ClipboardImageReader {
  async function withClipboardImage<T>(take: (rid: number, width: number, height: number) => Promise<T | null>): Promise<T | null> {
    if (!shell.isAvailable()) return null;
    const rid = await shell.readClipboardImage();
    if (rid === null) return null;
    try {
      const { width, height } = await shell.imageSize(rid);
      if (!(width > 0 && height > 0)) return null;
      return await take(rid, width, height);
    } finally {
      await shell.dropImage(rid).catch(() => undefined);
    }
  }

  return {
    // The core computes the fingerprint, so a poll moves a few bytes, not the image's pixels.
    peek: () =>
      withClipboardImage(async (rid, width, height) => ({ width, height, fingerprint: await shell.imageFingerprint(rid) })),
    read: () =>
      // The core encodes the image as a PNG: a fraction of its raw pixels crosses the channel.
      withClipboardImage(async (rid, width, height) => {
        const fingerprint = await shell.imageFingerprint(rid);
        const png = await shell.imagePng(rid);
        return png === "" ? null : { width, height, fingerprint, dataUrl: `data:image/png;base64,${png}` };
      }),
  };
}

export const systemClipboardCaptureService: SystemClipboardCaptureService = createSystemClipboardCaptureService(
  createShellClipboardImageReader(),
);
