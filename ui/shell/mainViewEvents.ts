import { pageChannel, type UnlistenFn } from "../services/coreChannel";

const { listen } = pageChannel;

export interface MainViewEventHandlers {
  /** Absent until interactive capture is available; the event is then not subscribed. */
  onTrayCapture?: () => void;
  /** `delayMs` when the request names its own delay (the command line's --delay), else the user's. */
  onTrayCaptureDelay?: (delayMs: number | undefined) => void;
  onCaptureFinished: (dataUrl: string) => void;
  onCaptureCancelled: () => void;
  /** The web process behind the pages ended and this page was loaded again. */
  onWebProcessRestarted?: () => void;
}

function requestedDelayMs(payload: unknown): number | undefined {
  if (typeof payload !== "object" || payload === null) return undefined;
  const delayMs = (payload as { delayMs?: unknown }).delayMs;
  return typeof delayMs === "number" && Number.isFinite(delayMs) && delayMs >= 0 ? delayMs : undefined;
}

function captureDataUrl(payload: unknown): string | undefined {
  if (typeof payload !== "object" || payload === null) return undefined;
  const dataUrl = (payload as { dataUrl?: unknown }).dataUrl;
  return typeof dataUrl === "string" && dataUrl !== "" ? dataUrl : undefined;
}

/**
 * Subscribes, in order, to "tray-capture", "tray-capture-delay", "capture-finished",
 * "capture-cancelled" and "web-process-restarted"; `onSubscribed` runs once every subscription has completed or failed, unless
 * the view has gone by then. The returned function unsubscribes all of them, including any
 * subscription that completes after it was called. Failures to subscribe are ignored.
 */
export function subscribeMainViewEvents(handlers: MainViewEventHandlers, onSubscribed: () => void = () => undefined): () => void {
  let disposed = false;
  const unlisteners: UnlistenFn[] = [];
  const pending: Promise<void>[] = [];
  const subscribe = (event: string, handler: (payload: unknown) => void): void => {
    pending.push(
      listen(event, handler).then(
        (unlisten) => void (disposed ? unlisten() : unlisteners.push(unlisten)),
        () => undefined,
      ),
    );
  };
  const { onTrayCapture, onTrayCaptureDelay } = handlers;
  if (onTrayCapture !== undefined) subscribe("tray-capture", () => onTrayCapture());
  if (onTrayCaptureDelay !== undefined) subscribe("tray-capture-delay", (payload) => onTrayCaptureDelay(requestedDelayMs(payload)));
  subscribe("capture-finished", (payload) => {
    const dataUrl = captureDataUrl(payload);
    if (dataUrl !== undefined) handlers.onCaptureFinished(dataUrl);
  });
  subscribe("capture-cancelled", () => handlers.onCaptureCancelled());
  const { onWebProcessRestarted } = handlers;
  if (onWebProcessRestarted !== undefined) subscribe("web-process-restarted", () => onWebProcessRestarted());
  void Promise.all(pending).then(() => {
    if (!disposed) onSubscribed();
  });
  return () => {
    disposed = true;
    for (const unlisten of unlisteners.splice(0)) unlisten();
  };
}
