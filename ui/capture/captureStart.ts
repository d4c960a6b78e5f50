import { failWith, ok, type Result } from "../services/result";
import { decodeCoreError } from "../services/coreErrors";
import { captureModeFor, capturePolicyFor, DEFAULT_CAPTURE_ENVIRONMENT, type CaptureEnvironment } from "./captureEnvironment";
import type { CaptureService } from "./captureService";
import type { CoreChannel } from "../services/coreChannel";
import type { WindowActionName } from "../services/commands";
import { resolveOverlayGeometry, toLogicalGeometry, type GeometrySources, type ImageSize } from "./overlayGeometry";
import { OVERLAY_LABEL, openOverlayWindow } from "./overlayWindow";
import { toPngDataUrl } from "./pngPayload";

/** The image went straight to the editor, or the overlay is up and will report through events. */
export type CaptureStartResult = { readonly mode: "inline"; readonly dataUrl: string } | { readonly mode: "overlay-opened" };

export interface CaptureStartOptions {
  readonly overrideSystemScreenshotUi?: boolean;
}

/** The system clipboard watcher, paused while the desktop's own tool puts its image on the clipboard. */
export interface ClipboardWatcherControl {
  suspend(): void;
  resume(): void;
  /** Records the image now on the clipboard as the program's own, so the watcher does not load it again. */
  noteOwnFromCurrentClipboard(): unknown;
}

export interface CaptureStartDeps {
  readonly channel: CoreChannel;
  readonly capture: CaptureService;
  readonly readEnvironment: () => Promise<Result<CaptureEnvironment>>;
  readonly geometrySources: GeometrySources;
  readonly countMonitors: () => Promise<number>;
  readonly revealMainWindow: () => Promise<void>;
  readonly sleep: (ms: number) => Promise<void>;
  readonly devicePixelRatio: () => number;
  readonly clipboardWatcher?: ClipboardWatcherControl;
}

const HIDE_SETTLE_MS = 250;
const SYSTEM_UI_HIDE_SETTLE_MS = 150;
const WAYLAND_SHOW_SETTLE_MS = 100;
const LEFTOVER_CLOSE_SETTLE_MS = 50;

async function bestEffort(channel: CoreChannel, requests: readonly WindowActionName[]): Promise<void> {
  for (const request of requests) {
    try {
      await channel.invoke(request, { label: "main" });
    } catch {
      // The capture goes on whether or not the window could be moved out of the way.
    }
  }
}

/**
 * Whether the main window is on screen and so must be given time to vanish before the capture.
 * When the shell cannot tell, it counts as showing.
 */
async function mainWindowShowing(channel: CoreChannel): Promise<boolean> {
  try {
    return (await channel.invoke("plugin:window|is_visible", { label: "main" })) !== false;
  } catch {
    return true;
  }
}

async function captureWithSystemUi(deps: CaptureStartDeps): Promise<Result<CaptureStartResult>> {
  const watcher = deps.clipboardWatcher;
  watcher?.suspend();
  try {
    await bestEffort(deps.channel, ["plugin:window|hide"]);
    await deps.sleep(SYSTEM_UI_HIDE_SETTLE_MS);
    const shot = await deps.capture.captureViaSystemUi();
    if (!shot.ok) {
      await deps.revealMainWindow();
      return shot;
    }
    await watcher?.noteOwnFromCurrentClipboard();
    return ok({ mode: "inline", dataUrl: toPngDataUrl(shot.data) });
  } finally {
    watcher?.resume();
  }
}

async function captureWithOverlay(deps: CaptureStartDeps, environment: CaptureEnvironment): Promise<Result<CaptureStartResult>> {
  const { channel } = deps;
  const policy = capturePolicyFor(environment);
  if (policy.hideMainWindowBeforeCapture) {
    // From the tray or a shortcut the window is usually hidden already: nothing to wait for then.
    const showing = await mainWindowShowing(channel);
    await bestEffort(channel, ["plugin:window|hide"]);
    if (showing) await deps.sleep(HIDE_SETTLE_MS);
  } else if (environment.isWayland) {
    // The portal may ask for permission: keep the window up so its dialog has a parent in view.
    await bestEffort(channel, ["plugin:window|unminimize", "plugin:window|show", "plugin:window|set_focus"]);
    await deps.sleep(WAYLAND_SHOW_SETTLE_MS);
  }
  // The core keeps the capture in the pending slot for the overlay, and where it can it has the
  // overlay window up over the frozen desktop before the PNG is even encoded.
  const shot = await deps.capture.captureIntoOverlay();
  if (!shot.ok) {
    await deps.revealMainWindow();
    return shot;
  }
  if (!policy.hideMainWindowBeforeCapture) await channel.invoke("plugin:window|hide", { label: "main" });
  if (shot.data.overlayShown) return ok({ mode: "overlay-opened" });
  const image: ImageSize = { width: shot.data.width, height: shot.data.height };
  if ((await channel.invoke("plugin:window|exists", { label: OVERLAY_LABEL })) === true) {
    await channel.invoke("plugin:window|close", { label: OVERLAY_LABEL });
    await deps.sleep(LEFTOVER_CLOSE_SETTLE_MS);
  }
  const geometry = await resolveOverlayGeometry(deps.geometrySources, image, policy.preferOneShotDesktopCapture);
  const monitorCount = await deps.countMonitors().catch(() => 0);
  const logical = toLogicalGeometry(geometry, deps.devicePixelRatio());
  const opened = await openOverlayWindow(channel, { logical, geometry, singleMonitor: monitorCount < 2 }, deps.sleep);
  if (!opened.ok) {
    await deps.revealMainWindow();
    return opened;
  }
  return ok({ mode: "overlay-opened" });
}

/**
 * Takes the whole desktop and either opens the region overlay on it or, when the user keeps
 * the desktop's own screenshot window, returns that tool's image for the editor. Every failure
 * ends with the main window shown again.
 */
export async function startFullscreenCapture(
  deps: CaptureStartDeps,
  options: CaptureStartOptions,
): Promise<Result<CaptureStartResult>> {
  if (!deps.channel.isDesktopShell()) {
    const placeholder = await deps.capture.captureFullScreen();
    return placeholder.ok ? ok({ mode: "inline", dataUrl: toPngDataUrl(placeholder.data) }) : placeholder;
  }
  try {
    const read = await deps.readEnvironment();
    const environment = read.ok ? read.data : DEFAULT_CAPTURE_ENVIRONMENT;
    return captureModeFor(options.overrideSystemScreenshotUi) === "system-ui"
      ? await captureWithSystemUi(deps)
      : await captureWithOverlay(deps, environment);
  } catch (error) {
    await deps.revealMainWindow();
    return failWith(decodeCoreError(error, "Failed to open capture overlay"));
  }
}
