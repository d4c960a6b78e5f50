import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { markPageReadiness } from "../services/pageReadiness";
import type { MessageRecord } from "../services/result";
import type { CaptureWindowService, LoadedCapture } from "./captureWindowService";
import { decodeAhead } from "./decodeAhead";
import { overlayKeyAction } from "./overlayKeys";

export type OverlayService = Pick<
  CaptureWindowService,
  "loadPendingCapture" | "finishWithFull" | "finishWithRegion" | "cancelOverlay" | "focusCurrentWindow" | "revealCurrentPage"
>;

export const LOADING_MESSAGE = "Loading capture…";
export const DRAG_INSTRUCTION = "Drag to select · Enter full screen · Esc to cancel";

const FOCUS_REPEATS_MS = [50, 200] as const;

export interface PendingCaptureState {
  readonly capture: LoadedCapture | null;
  /** The capture's image, already decoded, when the page could decode it ahead of showing it. */
  readonly picture: ImageBitmap | null;
  readonly message: MessageRecord;
  /** Whether the load has answered, with the capture or with a failure. */
  readonly settled: boolean;
}

/**
 * Reads the pending capture once and decodes its picture, then marks the page ready; a result
 * that arrives after the view has gone is dropped.
 */
export function usePendingCapture(service: OverlayService): PendingCaptureState {
  const [state, setState] = useState<PendingCaptureState>({
    capture: null,
    picture: null,
    message: { key: LOADING_MESSAGE },
    settled: false,
  });
  useEffect(() => {
    let live = true;
    void service.loadPendingCapture().then(async (result) => {
      const picture = result.ok ? await decodeAhead(result.data.dataUrl) : null;
      if (!live) {
        picture?.close();
        return;
      }
      setState(
        result.ok
          ? { capture: result.data, picture, message: { key: DRAG_INSTRUCTION }, settled: true }
          : { capture: null, picture: null, message: result.error, settled: true },
      );
      markPageReadiness("ready");
    });
    return () => {
      live = false;
    };
  }, [service]);
  return state;
}

/**
 * Focuses the container and asks the shell to focus the window, then again after 50 and
 * 200 ms: a freshly mapped window often loses the first request to the window manager.
 */
export function useOverlayFocus(service: OverlayService, container: RefObject<HTMLElement | null>): () => void {
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const focusOnce = useCallback(() => {
    container.current?.focus({ preventScroll: true });
    void service.focusCurrentWindow().catch(() => undefined);
  }, [service, container]);
  const focusWithRepeats = useCallback(() => {
    focusOnce();
    for (const delay of FOCUS_REPEATS_MS) timers.current.push(setTimeout(focusOnce, delay));
  }, [focusOnce]);
  useEffect(() => {
    const pending = timers.current;
    return () => pending.splice(0).forEach(clearTimeout);
  }, []);
  return focusWithRepeats;
}

/**
 * Escape and Enter for the whole window, handled before any element sees them. `finishFull`
 * is called only while an image is loaded.
 */
export function useOverlayKeys(onCancel: () => void, onFullScreen: () => void): void {
  const handlers = useRef({ onCancel, onFullScreen });
  useEffect(() => {
    handlers.current = { onCancel, onFullScreen };
  }, [onCancel, onFullScreen]);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const action = overlayKeyAction({
        key: event.key,
        // keyCode 229 marks a key the input method is still composing with (WebKit sends it
        // before "compositionstart" is visible on the event).
        isComposing: event.isComposing || event.keyCode === 229,
        focusOnButton: document.activeElement instanceof HTMLButtonElement,
      });
      if (action === "cancel") {
        event.preventDefault();
        event.stopPropagation();
        handlers.current.onCancel();
      } else if (action === "full-screen") {
        event.preventDefault();
        handlers.current.onFullScreen();
      }
    };
    window.addEventListener("keydown", onKeyDown, { capture: true });
    return () => window.removeEventListener("keydown", onKeyDown, { capture: true });
  }, []);
}

/** Runs `callback` once the frame now being prepared has been painted. */
function afterNextPaint(callback: () => void): () => void {
  if (typeof requestAnimationFrame !== "function") {
    const timer = setTimeout(callback, 0);
    return () => clearTimeout(timer);
  }
  // The first callback runs before the frame is painted, the second before the one after it.
  let frame = requestAnimationFrame(() => {
    frame = requestAnimationFrame(callback);
  });
  return () => cancelAnimationFrame(frame);
}

/**
 * Once `painted` turns true, and after that frame is on its way to the screen, asks the shell to
 * show the page in place of the native picture covering it. Asks once per view.
 */
export function useRevealWhenPainted(service: OverlayService, painted: boolean, covered: boolean): void {
  const revealed = useRef(false);
  useEffect(() => {
    if (!covered || !painted || revealed.current) return;
    return afterNextPaint(() => {
      revealed.current = true;
      void service.revealCurrentPage().catch(() => undefined);
    });
  }, [service, painted, covered]);
}
