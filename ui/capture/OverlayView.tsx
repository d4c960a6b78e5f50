import { useCallback, useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { Bounds } from "../editor/model/bounds";
import { formatUserMessage, translateMessage } from "../i18n";
import type { Result } from "../services/result";
import { pageChannel } from "../services/coreChannel";
import { captureWindowService } from "./captureWindowService";
import {
  DRAG_INSTRUCTION,
  useOverlayFocus,
  useOverlayKeys,
  usePendingCapture,
  useRevealWhenPainted,
  type OverlayService,
} from "./overlayHooks";
import { isSelectableRegion, mapDrag, type DisplayRect, type PagePoint } from "./regionSelection";
import "./overlay.css";

/**
 * Shows the already decoded capture on a canvas of its own pixel size, stretched over the stage as
 * the image element would be. The picture is drawn into a 2D canvas, whose pixels stay with it:
 * a canvas that was handed the bitmap itself ("bitmaprenderer") is painted black by WebKit's
 * software renderer once anything above it changes, as the selection does on the first press.
 */
function DecodedPicture({ picture }: { readonly picture: ImageBitmap }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useLayoutEffect(() => {
    canvas.current?.getContext("2d", { alpha: false })?.drawImage(picture, 0, 0);
  }, [picture]);
  return <canvas ref={canvas} className="qf-overlay-image" width={picture.width} height={picture.height} />;
}

export interface OverlayViewProps {
  /** The capture window service; tests hand in their own. */
  readonly service?: OverlayService;
  /**
   * Whether the window covers this page with a native picture of the frozen desktop, dimmed, from
   * the moment it maps (the desktop shell does): the page then tells the shell once it has painted
   * the same picture itself, or its message when there is none, and the shell shows it instead.
   */
  readonly nativeBackdrop?: boolean;
}

/**
 * The "capture-overlay" window's page: the frozen desktop over the whole window, a drag selects
 * a region, Enter or "Full screen" takes everything, Escape or "Cancel" gives up.
 */
export function OverlayView({ service = captureWindowService, nativeBackdrop = pageChannel.isDesktopShell() }: OverlayViewProps) {
  const containerRef = useRef<HTMLDivElement>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const dragStart = useRef<PagePoint | null>(null);
  const finishing = useRef(false);
  const [selection, setSelection] = useState<DisplayRect | null>(null);
  const { capture, picture, message, settled } = usePendingCapture(service);
  const focusView = useOverlayFocus(service, containerRef);
  const [imageLoaded, setImageLoaded] = useState(false);
  useRevealWhenPainted(service, settled && (capture === null || picture !== null || imageLoaded), nativeBackdrop);

  useEffect(focusView, [focusView, capture]);

  // One result at a time: a second Enter while the first is on its way must not send the image twice.
  const finish = useCallback((run: () => Promise<Result<void>>) => {
    if (finishing.current) return;
    finishing.current = true;
    void run().then((result) => {
      finishing.current = false;
      if (!result.ok) console.error("quillframe: the capture could not be finished", result.error);
    });
  }, []);
  const finishFull = useCallback(() => {
    if (capture !== null) finish(() => service.finishWithFull(capture.dataUrl));
  }, [capture, finish, service]);
  const finishRegion = useCallback(
    (region: Bounds) => {
      if (capture !== null) finish(() => service.finishWithRegion(capture.dataUrl, region));
    },
    [capture, finish, service],
  );
  const cancel = useCallback(() => void service.cancelOverlay(), [service]);
  useOverlayKeys(cancel, finishFull);

  const mapTo = (event: ReactPointerEvent) => {
    const start = dragStart.current;
    const stage = stageRef.current;
    if (start === null || stage === null || capture === null) return null;
    return mapDrag(start, { x: event.clientX, y: event.clientY }, stage.getBoundingClientRect(), capture);
  };

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (capture === null) return;
    focusView();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    dragStart.current = { x: event.clientX, y: event.clientY };
    setSelection({ left: 0, top: 0, width: 0, height: 0 });
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const mapped = mapTo(event);
    if (mapped !== null) setSelection(mapped.display);
  };
  const onPointerUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (dragStart.current === null) return;
    const mapped = mapTo(event);
    dragStart.current = null;
    setSelection(null);
    if (mapped !== null && isSelectableRegion(mapped.region)) finishRegion(mapped.region);
  };
  const onPointerCancel = () => {
    dragStart.current = null;
    setSelection(null);
  };

  return (
    <div
      ref={containerRef}
      className="qf-overlay"
      role="dialog"
      aria-label={formatUserMessage("capture.capture_selection")}
      tabIndex={-1}
      onMouseDown={focusView}
    >
      <div
        ref={stageRef}
        className="qf-overlay-stage"
        data-testid="overlay-stage"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerCancel}
      >
        {capture !== null && picture !== null ? (
          <DecodedPicture picture={picture} />
        ) : capture !== null ? (
          <img
            className="qf-overlay-image"
            src={capture.dataUrl}
            alt=""
            draggable={false}
            onLoad={() => setImageLoaded(true)}
            onError={() => setImageLoaded(true)}
          />
        ) : (
          <div className="qf-overlay-message">{translateMessage(message)}</div>
        )}
        {capture !== null && selection === null && <div className="qf-overlay-dim" />}
        {selection !== null && <div className="qf-overlay-selection" style={{ ...selection }} />}
      </div>
      <div className="qf-overlay-bar">
        <span>{capture !== null ? DRAG_INSTRUCTION : translateMessage(message)}</span>
        <button type="button" className="qf-button qf-button-primary" disabled={capture === null} onClick={finishFull}>
          {formatUserMessage("capture.full_screen")}
        </button>
        <button type="button" className="qf-button" onClick={cancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
