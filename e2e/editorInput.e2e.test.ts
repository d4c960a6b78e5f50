// Keys, sliders and status messages in the real main view, driven by real key and pointer
// input through WebDriver: what focus a key lands on, how many undo steps a gesture makes, and
// how long a status message stays on screen.
import { By, Key, Origin, type WebDriver } from "selenium-webdriver";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { pointerGesture } from "./support/canvasDriver";
import { readClipboard } from "./support/clipboard";
import { startDesktop, type Desktop } from "./support/desktop";
import { dropFiles, shownImageUrl, statusText, waitForAnnotationOverlay, waitForCanvasArea, waitForShownImage } from "./support/editorPage";
import { encodePng } from "./support/pngWriter";

let desktop: Desktop;
let app: AppUnderTest;
let driver: WebDriver;

const IMAGE = { width: 1000, height: 500 };
/** A new picture for every test, so that the canvas always has a new image to show. */
let photos = 0;
const nextPhoto = () => {
  photos += 1;
  return encodePng(IMAGE.width, IMAGE.height, (x, y) => [x % 256, y % 256, photos % 256, 255]);
};

/** Information fades after 4 s and its fade takes 0.4 s; an error must outlast both. */
const INFORMATION_GONE_MS = 4400;

const paddingField = "//div[@class='qf-range-field'][.//label[normalize-space()='Padding']]";
const paddingShown = async () => Number.parseInt(await driver.findElement(By.xpath(`${paddingField}//output`)).getText(), 10);

async function press(...keys: string[]): Promise<void> {
  let actions = driver.actions({ async: true });
  for (const key of keys) actions = actions.keyDown(key);
  for (const key of [...keys].reverse()) actions = actions.keyUp(key);
  await actions.perform();
}

async function shownNaturalSize(): Promise<[number, number]> {
  return (await driver.executeScript(
    "const image = document.querySelector('.qf-canvas-image'); return image === null ? [0, 0] : [image.naturalWidth, image.naturalHeight];",
  )) as [number, number];
}

async function freshImage(): Promise<void> {
  const previous = await shownImageUrl(driver);
  await dropFiles(driver, [{ name: "photo.png", type: "image/png", bytes: nextPhoto() }]);
  await waitForShownImage(driver, previous);
  await waitForAnnotationOverlay(driver);
  await waitFor(async () => ((await shownNaturalSize())[0] === IMAGE.width ? true : undefined), "the photo decoded");
}

beforeAll(async () => {
  desktop = await startDesktop();
  app = await launchApp(desktop, { name: "editor-input" });
  driver = app.driver;
  await driver.manage().window().setRect({ x: 0, y: 0, width: 1280, height: 800 });
  await waitForCanvasArea(app);
});

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
});

beforeEach(async () => {
  await freshImage();
});

describe("crop from the keyboard", () => {
  it("Enter applies the dragged box while the focus is still on the toolbar's Crop button", async () => {
    const cropButton = driver.findElement(By.css('.qf-floating-toolbar button[aria-label="Crop image (C)"]'));
    await cropButton.click();
    await waitFor(async () => ((await driver.findElements(By.css(".qf-crop-handle[data-handle=se]"))).length === 1 ? true : undefined), "the crop box");
    expect(await driver.executeScript("return document.activeElement.getAttribute('aria-label')")).toBe("Crop image (C)");

    const handle = (await driver.executeScript(
      "const r = document.querySelector('.qf-crop-handle[data-handle=se]').getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };",
    )) as { x: number; y: number };
    await driver
      .actions({ async: true })
      .move({ ...handle, origin: Origin.VIEWPORT })
      .press()
      .move({ x: handle.x - 60, y: handle.y - 40, origin: Origin.VIEWPORT, duration: 0 })
      .release()
      .perform();
    // The drag leaves the focus where it was: on the Crop button.
    expect(await driver.executeScript("return document.activeElement.getAttribute('aria-label')")).toBe("Crop image (C)");
    await press(Key.ENTER);

    const size = await waitFor(async () => {
      const [width, height] = await shownNaturalSize();
      return width !== IMAGE.width && width > 0 ? [width, height] : undefined;
    }, "the cropped image");
    expect(await driver.findElements(By.css(".qf-crop-box"))).toHaveLength(0);
    // The default box is 800 × 400; the drag took it in at its bottom-right corner.
    expect(size[0]).toBeLessThan(800);
    expect(size[1]).toBeLessThan(400);
  });
});

describe("a slider drag", () => {
  it("is one undo step: a single Ctrl+Z after dragging the padding thumb across restores the value before it", async () => {
    const before = await paddingShown();
    const slider = await driver.findElement(By.xpath(`${paddingField}//input`));
    const rect = (await driver.executeScript(
      "const r = arguments[0].getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height };",
      slider,
    )) as { left: number; top: number; width: number; height: number };
    const y = Math.round(rect.top + rect.height / 2);
    const at = (share: number) => Math.round(rect.left + rect.width * share);
    let actions = driver.actions({ async: true }).move({ x: at(0.1), y, origin: Origin.VIEWPORT }).press();
    for (const share of [0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8]) actions = actions.move({ x: at(share), y, origin: Origin.VIEWPORT, duration: 0 });
    await actions.release().perform();
    const dragged = await paddingShown();
    expect(Math.abs(dragged - before)).toBeGreaterThan(20);

    await press(Key.CONTROL, "z");
    await waitFor(async () => ((await paddingShown()) !== dragged ? true : undefined), "the undone padding");
    expect(await paddingShown()).toBe(before);
  });
});

describe("keys in a text field", () => {
  it("Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+Z in the inline text editor work on its text, not the image", async () => {
    await driver.findElement(By.css('.qf-floating-toolbar button[aria-label="Add text (T)"]')).click();
    await pointerGesture(driver, [{ x: 300, y: 200 }]);
    const editor = await waitFor(async () => (await driver.findElements(By.css(".qf-inline-text-editor")))[0], "the inline text editor");
    // The editor opens with its text selected: typing replaces it.
    await driver.actions({ async: true }).sendKeys("hello quill").perform();
    await waitFor(async () => ((await editor.getAttribute("value")) === "hello quill" ? true : undefined), "the typed text");
    await press(Key.CONTROL, "a");
    await press(Key.CONTROL, "c");

    const copied = await waitFor(async () => {
      const read = await readClipboard(desktop.display, "UTF8_STRING");
      return read.status === 0 && read.stdout.toString("utf8") === "hello quill" ? true : undefined;
    }, "the field's text on the clipboard");
    expect(copied).toBe(true);
    expect((await readClipboard(desktop.display, "image/png")).status).not.toBe(0);

    await press(Key.END);
    await press(Key.CONTROL, "v");
    await waitFor(async () => ((await editor.getAttribute("value")) === "hello quillhello quill" ? true : undefined), "the pasted text");

    // Ctrl+Z stays with the field: the image's undo would take the new text layer away.
    await press(Key.CONTROL, "z");
    expect(await driver.findElements(By.css(".qf-inline-text-editor"))).toHaveLength(1);
    expect(await editor.getAttribute("value")).not.toBe("");
  });
});

describe("status messages", () => {
  it("information fades after a few seconds; an error stays until dismissed", async () => {
    await driver.findElement(By.css('.qf-floating-toolbar button[aria-label="Crop image (C)"]')).click();
    await waitFor(async () => ((await driver.findElements(By.css(".qf-crop-box"))).length === 1 ? true : undefined), "the crop box");
    await driver.findElement(By.xpath("//button[normalize-space()='Apply crop']")).click();
    await waitFor(async () => ((await statusText(driver)) === "Crop applied" ? true : undefined), "Crop applied");
    await waitFor(async () => ((await statusText(driver)) === null ? true : undefined), "the information to fade", 15_000);

    await dropFiles(driver, [{ name: "notes.txt", type: "text/plain", bytes: Buffer.from("hello") }]);
    const error = "Unsupported image type. Use PNG, JPG, JPEG, BMP, or WebP.";
    await waitFor(async () => ((await statusText(driver)) === error ? true : undefined), "the error");
    // A page timer set now, longer than the information's life, fires after any fade timer the
    // error could have started, however busy the machine.
    await driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; setTimeout(done, arguments[0]);",
      INFORMATION_GONE_MS + 1000,
    );
    expect(await statusText(driver)).toBe(error);

    await driver.findElement(By.css(".qf-status-toast button[aria-label=Dismiss]")).click();
    await waitFor(async () => ((await statusText(driver)) === null ? true : undefined), "the dismissed error");
  });
});
