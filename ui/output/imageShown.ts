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
}

const sleepFor = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Resolves once `probe` reports the image shown and one more frame has passed, or at the timeout. */
export async function waitForImageShown(dataUrl: string, probe: ImageShownProbe, wait: ImageShownWait = {}): Promise<void> {
  const { pollMs = 16, timeoutMs = 3000, now = Date.now, sleep = sleepFor } = wait;
  const deadline = now() + timeoutMs;
  while (!probe(dataUrl)) {
    if (now() >= deadline) return;
    await sleep(pollMs);
  }
  // The frame that paints the decoded image comes after it is complete.
  await sleep(pollMs);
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

/** The editor canvas's screenshot element shows this image (by the URL it displays it from), fully decoded. */
export function canvasShowsImage(dataUrl: string): boolean {
  const image = document.querySelector<HTMLImageElement>("img.qf-canvas-image");
  return image !== null && image.getAttribute("src") === displayUrl(dataUrl) && image.complete && image.naturalWidth > 0;
}
