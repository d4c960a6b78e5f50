import type { Bounds } from "../editor/model/bounds";
import { cropService as pageCropService, type CropService } from "../editor/render/cropService";
import type { Result } from "../services/result";
import { revealMainWindow as revealPageMainWindow } from "../services/mainWindow";
import { createCaptureEnvironmentService } from "./captureEnvironmentService";
import { createCaptureService, type CaptureService } from "./captureService";
import {
  startFullscreenCapture,
  type CaptureStartDeps,
  type CaptureStartOptions,
  type CaptureStartResult,
  type ClipboardWatcherControl,
} from "./captureStart";
import { pageChannel, type CoreChannel } from "../services/coreChannel";
import type { GeometrySources } from "./overlayGeometry";
import * as handoff from "./overlayHandoff";
import { currentShellMonitor, listShellMonitors } from "./shellMonitors";
import { sleep } from "./timing";

export type { CaptureStartResult, CaptureStartOptions, ClipboardWatcherControl };
export type { LoadedCapture } from "./overlayHandoff";

/** Drives a capture from the main window to the overlay and back. */
export interface CaptureWindowService {
  startFullscreenCapture(options: CaptureStartOptions): Promise<Result<CaptureStartResult>>;
  loadPendingCapture(): Promise<Result<handoff.LoadedCapture>>;
  finishWithFull(dataUrl: string): Promise<Result<void>>;
  finishWithRegion(dataUrl: string, bounds: Bounds): Promise<Result<void>>;
  cancelOverlay(): Promise<void>;
  onCaptureFinished(handler: (dataUrl: string) => void): () => void;
  onCaptureCancelled(handler: () => void): () => void;
  revealMainWindow(): Promise<void>;
  /** Asks the shell to focus the window this page lives in. */
  focusCurrentWindow(): Promise<void>;
  /** Tells the shell this page has painted, so it shows the page in place of its native picture. */
  revealCurrentPage(): Promise<void>;
}

export interface CaptureWindowServiceDeps {
  readonly channel: CoreChannel;
  readonly capture?: CaptureService;
  readonly crop?: CropService;
  readonly readEnvironment?: CaptureStartDeps["readEnvironment"];
  readonly revealMainWindow?: () => Promise<void>;
  readonly sleep?: (ms: number) => Promise<void>;
  readonly devicePixelRatio?: () => number;
  readonly screenSize?: () => { width: number; height: number };
  readonly clipboardWatcher?: ClipboardWatcherControl;
}

function pageDevicePixelRatio(): number {
  return typeof window === "undefined" ? 1 : window.devicePixelRatio;
}

function pageScreenSize(): { width: number; height: number } {
  return typeof window === "undefined" ? { width: 0, height: 0 } : { width: window.screen.width, height: window.screen.height };
}

function dataUrlOf(payload: unknown): string | null {
  const dataUrl = typeof payload === "object" && payload !== null ? (payload as { dataUrl?: unknown }).dataUrl : undefined;
  return typeof dataUrl === "string" && dataUrl !== "" ? dataUrl : null;
}

export function createCaptureWindowService(deps: CaptureWindowServiceDeps): CaptureWindowService {
  const { channel } = deps;
  const capture = deps.capture ?? createCaptureService(channel);
  const crop = deps.crop ?? pageCropService;
  const reveal = deps.revealMainWindow ?? revealPageMainWindow;
  const geometrySources: GeometrySources = {
    virtualDesktopBounds: () => capture.getVirtualDesktopBounds(),
    monitors: () => listShellMonitors(channel),
    currentMonitor: () => currentShellMonitor(channel),
    screenSize: deps.screenSize ?? pageScreenSize,
  };
  const startDeps: CaptureStartDeps = {
    channel,
    capture,
    readEnvironment: deps.readEnvironment ?? createCaptureEnvironmentService(channel).getCaptureEnvironment,
    geometrySources,
    countMonitors: async () => (await listShellMonitors(channel)).length,
    revealMainWindow: reveal,
    sleep: deps.sleep ?? sleep,
    devicePixelRatio: deps.devicePixelRatio ?? pageDevicePixelRatio,
    ...(deps.clipboardWatcher === undefined ? {} : { clipboardWatcher: deps.clipboardWatcher }),
  };
  return {
    startFullscreenCapture: (options) => startFullscreenCapture(startDeps, options),
    loadPendingCapture: () => handoff.loadPendingCapture(channel),
    finishWithFull: (dataUrl) => handoff.finishWithFull(channel, dataUrl),
    finishWithRegion: (dataUrl, bounds) => handoff.finishWithRegion(channel, crop, dataUrl, bounds),
    cancelOverlay: () => handoff.cancelOverlay(channel),
    onCaptureFinished: (handler) =>
      handoff.subscribe<unknown>(channel, handoff.CAPTURE_FINISHED_EVENT, (payload) => {
        const dataUrl = dataUrlOf(payload);
        if (dataUrl !== null) handler(dataUrl);
      }),
    onCaptureCancelled: (handler) => handoff.subscribe(channel, handoff.CAPTURE_CANCELLED_EVENT, () => handler()),
    revealMainWindow: reveal,
    focusCurrentWindow: () => handoff.focusCurrentWindow(channel),
    revealCurrentPage: () => handoff.revealCurrentPage(channel),
  };
}

/**
 * The page's capture window service. The system clipboard watcher joins through
 * `createCaptureWindowService({clipboardWatcher})` once it runs in the main window.
 */
export const captureWindowService: CaptureWindowService = createCaptureWindowService({ channel: pageChannel });
