import { displayUrl } from "../editor/render/displayUrl";
import type { ImageLoadFollower } from "../editor/store/ports";

/** Tells whether the editor already shows an image, decoded and on screen. */
export type ImageShownProbe = (dataUrl: string) => boolean;

export interface ImageShownWait {
  readonly pollMs?: number;
  /** Past this the follow-up runs anyway: a load's follow-ups are never lost. */
  readonly timeoutMs?: number;
  readonly now?: () => number;
  readonly sleep?: (ms: number) => Promise<void>;
  /** Resolves once the shown image has been painted; by default one more poll. */
  readonly painted?: (dataUrl: string) => Promise<void>;
}

const sleepFor = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Resolves once `probe` reports the image shown and `painted` has seen it painted, or at the
 * timeout. A very large image takes seconds to reach the element, hence the long limit.
 */
export async function waitForImageShown(dataUrl: string, probe: ImageShownProbe, wait: ImageShownWait = {}): Promise<void> {
  const { pollMs = 16, timeoutMs = 10_000, now = Date.now, sleep = sleepFor } = wait;
  const deadline = now() + timeoutMs;
  while (!probe(dataUrl)) {
    if (now() >= deadline) return;
    await sleep(pollMs);
  }
  // The frame that paints the decoded image comes after it is complete.
  await (wait.painted ?? (() => sleep(pollMs)))(dataUrl);
}

/**
 * Holds a load's follow-up until the image is on screen: copying and keeping a capture are
 * heavy work on the page's thread and must not delay the image the user is waiting for.
 */
export function afterImageShown(follower: ImageLoadFollower, probe: ImageShownProbe, wait?: ImageShownWait): ImageLoadFollower {
  return async (event, store) => {
    await waitForImageShown(event.dataUrl, probe, wait);
    await follower(event, store);
  };
}

/** The editor canvas's screenshot element while it shows this image (by the URL it displays it from). */
function canvasImageOf(dataUrl: string): HTMLImageElement | null {
  const image = document.querySelector<HTMLImageElement>("img.qf-canvas-image");
  return image !== null && image.getAttribute("src") === displayUrl(dataUrl) ? image : null;
}

/** The editor canvas's screenshot element shows this image, loaded. */
export function canvasShowsImage(dataUrl: string): boolean {
  const image = canvasImageOf(dataUrl);
  return image !== null && image.complete && image.naturalWidth > 0;
}

/** The next animation frame, or 100 ms when the window paints no frames (hidden). */
const nextFrame = () =>
  new Promise<void>((resolve) => {
    requestAnimationFrame(() => resolve());
    setTimeout(resolve, 100);
  });

/**
 * Resolves once the canvas's screenshot element has this image decoded for painting and two
 * frames have passed: a loaded image is only decoded for the screen as it is first painted,
 * which for a large capture takes seconds the follow-ups must not compete with.
 */
export async function canvasImagePainted(dataUrl: string): Promise<void> {
  await canvasImageOf(dataUrl)
    ?.decode()
    .catch(() => undefined);
  await nextFrame();
  await nextFrame();
}
