import { waitFor, type AppUnderTest } from "./app";

// The app keeps one overlay page loaded ahead of time in a hidden standby window; WebDriver lists
// it among the window handles like any other page. These helpers tell the pages apart by what
// they show rather than by how many handles there are.

async function pagesOtherThan(app: AppUnderTest, main: string): Promise<string[]> {
  return (await app.driver.getAllWindowHandles()).filter((handle) => handle !== main);
}

/** Runs `probe` in each page but the main one; the first handle it answers true for. Leaves WebDriver on main. */
async function findPage(app: AppUnderTest, main: string, probe: string): Promise<string | undefined> {
  try {
    for (const handle of await pagesOtherThan(app, main)) {
      try {
        await app.driver.switchTo().window(handle);
        if ((await app.driver.executeScript(probe)) === true) return handle;
      } catch {
        // The page went away between listing and switching: look at the next one.
      }
    }
    return undefined;
  } finally {
    await app.driver.switchTo().window(main);
  }
}

/** The page of the open overlay window (its view has started), switched to. */
export async function enterOverlayPage(app: AppUnderTest, main: string, limitMs?: number): Promise<string> {
  const overlay = await waitFor(
    () => findPage(app, main, "return document.querySelector('.qf-overlay') !== null"),
    "the overlay window's page",
    limitMs,
  );
  await app.driver.switchTo().window(overlay);
  return overlay;
}

/** The standby overlay page, loaded and waiting in its hidden window. Leaves WebDriver on main. */
export async function awaitStandbyOverlay(app: AppUnderTest, main: string, limitMs?: number): Promise<string> {
  return waitFor(
    () => findPage(app, main, "return location.search.includes('standby=1') && document.documentElement.dataset.ready === 'standby'"),
    "the standby overlay page",
    limitMs,
  );
}

/** Waits until the page `handle` has gone (its window was destroyed). */
export async function awaitPageGone(app: AppUnderTest, handle: string, limitMs?: number): Promise<void> {
  await waitFor(async () => ((await app.driver.getAllWindowHandles()).includes(handle) ? undefined : true), "the overlay to close", limitMs);
}

/** The frozen desktop the overlay page shows: its size in image pixels and, for an `<img>`, its source. */
export interface OverlayFrozenDesktop {
  readonly width: number;
  readonly height: number;
  readonly src: string | null;
}

/** Waits until the overlay page WebDriver is on shows the frozen desktop, drawn or loaded. */
export async function overlayFrozenDesktop(app: AppUnderTest, limitMs?: number): Promise<OverlayFrozenDesktop> {
  return waitFor(
    async () =>
      ((await app.driver.executeScript(
        `const image = document.querySelector(".qf-overlay-image");
         if (image instanceof HTMLCanvasElement) return { width: image.width, height: image.height, src: null };
         return image && image.complete && image.naturalWidth > 0
           ? { width: image.naturalWidth, height: image.naturalHeight, src: image.getAttribute("src") } : null;`,
      )) as OverlayFrozenDesktop | null) ?? undefined,
    "the frozen desktop in the overlay",
    limitMs,
  );
}
