import type { WebDriver } from "selenium-webdriver";
import type { AppUnderTest } from "./app";
import { waitFor } from "./app";

/** A file as a test hands it to the page: its name, declared type and bytes. */
export interface DroppedFile {
  readonly name: string;
  readonly type: string;
  readonly bytes: Buffer;
}

/** Waits until the main view shows the editor's canvas area. */
export async function waitForCanvasArea(app: AppUnderTest): Promise<void> {
  await waitFor(
    async () => ((await app.driver.executeScript("return document.querySelector('.qf-canvas-area') !== null")) ? true : undefined),
    "the editor canvas",
  );
}

/**
 * Drops files on the canvas area as the desktop would: a DataTransfer holding real File
 * objects, delivered with dragover and drop events.
 */
export async function dropFiles(driver: WebDriver, files: readonly DroppedFile[]): Promise<void> {
  await driver.executeScript(
    `const files = arguments[0].map(({ name, type, base64 }) => {
       const binary = atob(base64);
       const bytes = new Uint8Array(binary.length);
       for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
       return new File([bytes], name, { type });
     });
     const transfer = new DataTransfer();
     for (const file of files) transfer.items.add(file);
     const target = document.querySelector('.qf-canvas-area');
     for (const type of ['dragenter', 'dragover', 'drop']) {
       target.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
     }`,
    files.map((file) => ({ name: file.name, type: file.type, base64: file.bytes.toString("base64") })),
  );
}

/** The data URL of the screenshot the canvas shows, once one is shown. */
export async function shownImageUrl(driver: WebDriver): Promise<string | null> {
  return (await driver.executeScript("return document.querySelector('.qf-canvas-image')?.getAttribute('src') ?? null")) as string | null;
}

export async function waitForShownImage(driver: WebDriver, previous: string | null = null): Promise<string> {
  return waitFor(async () => {
    const url = await shownImageUrl(driver);
    return url !== null && url !== previous ? url : undefined;
  }, "the canvas to show the image");
}

/** Waits until the annotation overlay lies over the shown image. */
export async function waitForAnnotationOverlay(driver: WebDriver): Promise<void> {
  await waitFor(
    async () => ((await driver.executeScript("return document.querySelector('.qf-annotation-overlay') !== null")) ? true : undefined),
    "the overlay",
  );
}

/** The status line's text, or null when it shows nothing. */
export async function statusText(driver: WebDriver): Promise<string | null> {
  return (await driver.executeScript("return document.querySelector('[role=status]')?.textContent ?? null")) as string | null;
}

/** The RGBA of the editor's image at natural-size pixel `points`, read back from the page's own copy. */
export async function canvasImagePixels(driver: WebDriver, points: readonly (readonly [number, number])[]): Promise<number[][]> {
  return (await driver.executeScript(
    `const image = document.querySelector("img.qf-canvas-image");
     const canvas = document.createElement("canvas");
     canvas.width = 1;
     canvas.height = 1;
     const context = canvas.getContext("2d", { willReadFrequently: true });
     return arguments[0].map(([x, y]) => {
       context.clearRect(0, 0, 1, 1);
       context.drawImage(image, x, y, 1, 1, 0, 0, 1, 1);
       return Array.from(context.getImageData(0, 0, 1, 1).data);
     });`,
    points,
  )) as number[][];
}
