import { fail, ok, type Result } from "../services/result";

export const PRINT_AFTERPRINT_CLEANUP_MS = 8000;
export const PRINT_FALLBACK_CLEANUP_MS = 120000;

/** What printing needs from the page; tests hand in their own timers and object URLs. */
export interface PrintEnvironment {
  readonly document: Document | undefined;
  fetchBlob(url: string): Promise<Blob>;
  createObjectUrl(blob: Blob): string;
  revokeObjectUrl(url: string): void;
  setTimer(run: () => void, delayMs: number): unknown;
  clearTimer(timer: unknown): void;
}

export function pagePrintEnvironment(): PrintEnvironment {
  return {
    document: typeof document === "undefined" ? undefined : document,
    fetchBlob: async (url) => {
      const response = await fetch(url);
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      return response.blob();
    },
    createObjectUrl: (blob) => URL.createObjectURL(blob),
    revokeObjectUrl: (url) => URL.revokeObjectURL(url),
    setTimer: (run, delayMs) => setTimeout(run, delayMs),
    clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
  };
}

export function escapeHtmlAttribute(text: string): string {
  return text.replaceAll("&", "&amp;").replaceAll('"', "&quot;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
}

/** The frame's document: the image alone, centred, at most the page's width, never split. */
export function printFrameHtml(imageUrl: string): string {
  return [
    "<!doctype html>",
    '<html><head><meta charset="utf-8"><title>Quillframe Print</title>',
    "<style>",
    "@page { margin: 12mm; }",
    "html, body { margin: 0; padding: 0; background: #ffffff; }",
    "img { display: block; max-width: 100%; height: auto; margin: 0 auto; break-inside: avoid; page-break-inside: avoid; }",
    "</style></head>",
    `<body><img src="${escapeHtmlAttribute(imageUrl)}" alt="Screenshot"></body></html>`,
  ].join("");
}

function createPrintFrame(page: Document): HTMLIFrameElement {
  const frame = page.createElement("iframe");
  frame.setAttribute("aria-hidden", "true");
  frame.title = "Quillframe print frame";
  Object.assign(frame.style, {
    position: "fixed",
    top: "0",
    left: "0",
    width: "100%",
    height: "100%",
    border: "0",
    margin: "0",
    padding: "0",
    visibility: "hidden",
    pointerEvents: "none",
    zIndex: "-1",
  });
  return frame;
}

function loaded(target: EventTarget, failure: string): Promise<void> {
  return new Promise((resolve, reject) => {
    target.addEventListener("load", () => resolve(), { once: true });
    target.addEventListener("error", () => reject(new Error(failure)), { once: true });
  });
}

/** The frame's image, loaded and decoded; throws the message that says what is wrong. */
async function readyImage(frame: HTMLIFrameElement): Promise<Window> {
  const view = frame.contentWindow;
  const frameDocument = frame.contentDocument;
  if (view === null || frameDocument === null) throw new Error("Print frame unavailable");
  const image = frameDocument.querySelector("img");
  if (image === null) throw new Error("Print image missing");
  // A complete image with no width has already failed: waiting for its events would never end.
  if (!image.complete) await loaded(image, "Failed to load image for print");
  try {
    await image.decode();
  } catch {
    // decoding up front is only a courtesy to the print layout
  }
  if (image.naturalWidth === 0) throw new Error("Print image has no dimensions");
  return view;
}

/**
 * Prints a PNG data URL through a hidden frame holding only the image, so the page's own
 * layout never reaches the printer. The frame and its object URL are removed once, after the
 * print dialog reports that it closed, or after two minutes if it never does.
 */
export async function printDataUrl(dataUrl: string, env: PrintEnvironment = pagePrintEnvironment()): Promise<Result<true>> {
  if (dataUrl === "") return fail("status.nothing_to_print");
  const page = env.document;
  if (page === undefined) return fail("Print is unavailable in this environment");
  let blob: Blob;
  try {
    blob = await env.fetchBlob(dataUrl);
  } catch {
    return fail("Failed to prepare print image");
  }
  const imageUrl = env.createObjectUrl(blob);
  const frame = createPrintFrame(page);
  let view: Window | null = null;
  let afterprintTimer: unknown = null;
  let fallbackTimer: unknown = null;
  let cleaned = false;

  const cleanUp = (): void => {
    if (cleaned) return;
    cleaned = true;
    if (afterprintTimer !== null) env.clearTimer(afterprintTimer);
    if (fallbackTimer !== null) env.clearTimer(fallbackTimer);
    view?.removeEventListener("afterprint", onAfterPrint);
    frame.remove();
    env.revokeObjectUrl(imageUrl);
  };
  function onAfterPrint(): void {
    if (afterprintTimer === null) afterprintTimer = env.setTimer(cleanUp, PRINT_AFTERPRINT_CLEANUP_MS);
  }

  try {
    const frameLoaded = loaded(frame, "Print frame unavailable");
    frame.srcdoc = printFrameHtml(imageUrl);
    page.body.appendChild(frame);
    await frameLoaded;
    view = await readyImage(frame);
    view.addEventListener("afterprint", onAfterPrint);
    fallbackTimer = env.setTimer(cleanUp, PRINT_FALLBACK_CLEANUP_MS);
    view.focus();
    view.print();
    return ok(true);
  } catch (error) {
    cleanUp();
    return fail(error instanceof Error && error.message !== "" ? error.message : "Print failed");
  }
}
