import { fail, type Result } from "../../services/result";
import type { FrameStyle } from "../model/frameStyle";
import type { ComposeRequest } from "./exportService";

/** What the framed picture's worker draws: the screenshot, loaded from a URL, in its frame. */
export interface FramedPngRequest {
  readonly imageUrl: string;
  readonly imageNaturalWidth: number;
  readonly imageNaturalHeight: number;
  readonly frameStyle: FrameStyle;
}

/** The flattened PNG as a data URL, as the page's own export gives it. */
export type FramedPngReply = Result<string>;

/** The part of a web worker the composition uses; tests hand in their own. */
export interface FramedPngWorker {
  onmessage: ((event: MessageEvent<FramedPngReply>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  postMessage(request: FramedPngRequest): void;
  terminate(): void;
}

export interface OffThreadComposeDeps {
  /** A fresh worker, or null where the page has no workers or off-screen canvases. */
  readonly spawn: () => FramedPngWorker | null;
  /** The page's own export, for what the worker does not draw or when it breaks down. */
  readonly composeOnPage: (request: ComposeRequest) => Promise<Result<string>>;
  /** The URL the worker loads the screenshot from. */
  readonly loadUrl: (imageDataUrl: string) => string;
}

/**
 * The worker's request for an export it draws exactly as the page would: the screenshot and its
 * frame only. Layers and the watermark need the page's fonts and drawing code: null.
 */
export function framedPngRequest(request: ComposeRequest, loadUrl: (imageDataUrl: string) => string): FramedPngRequest | null {
  const { imageDataUrl, imageNaturalWidth, imageNaturalHeight, frameStyle, layers } = request;
  if (imageDataUrl === null || layers.length > 0 || frameStyle.showWatermark) return null;
  if (!(imageNaturalWidth > 0) || !(imageNaturalHeight > 0)) return null;
  return { imageUrl: loadUrl(imageDataUrl), imageNaturalWidth, imageNaturalHeight, frameStyle };
}

function runInWorker(worker: FramedPngWorker, request: FramedPngRequest): Promise<Result<string>> {
  return new Promise((resolve) => {
    const finish = (result: Result<string>) => {
      worker.onmessage = null;
      worker.onerror = null;
      worker.terminate();
      resolve(result);
    };
    worker.onmessage = (event) => finish(event.data);
    worker.onerror = (event) => finish(fail(event.message !== "" ? event.message : "Compose failed"));
    worker.postMessage(request);
  });
}

/**
 * Flattens an export in a fresh worker when it holds only the screenshot and its frame (a fresh
 * capture's copy), so a large picture's drawing and PNG encoding never hold the page's thread;
 * anything else, or a worker that cannot start or breaks down, is flattened on the page.
 */
export function createOffThreadCompose({ spawn, composeOnPage, loadUrl }: OffThreadComposeDeps) {
  return async (request: ComposeRequest): Promise<Result<string>> => {
    const framed = framedPngRequest(request, loadUrl);
    let worker: FramedPngWorker | null = null;
    try {
      worker = framed === null ? null : spawn();
    } catch {
      worker = null;
    }
    if (framed === null || worker === null) return composeOnPage(request);
    const composed = await runInWorker(worker, framed);
    return composed.ok ? composed : composeOnPage(request);
  };
}
