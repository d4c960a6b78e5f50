// The left rail's layers panel and the right sidebar in the real main view, driven through
// their own buttons with WebDriver clicks. Layers are drawn with real pointer gestures after
// the sidebar's "Black" redaction button has picked the blackout tool.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { By, Key, type WebDriver } from "selenium-webdriver";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { pointerGesture } from "./support/canvasDriver";
import { startDesktop, type Desktop } from "./support/desktop";
import { dropFiles, waitForAnnotationOverlay, waitForCanvasArea, waitForShownImage } from "./support/editorPage";
import { testOutput } from "./support/paths";
import { encodePng } from "./support/pngWriter";
import { screenshot } from "./support/x11";

let desktop: Desktop;
let app: AppUnderTest;
let driver: WebDriver;

const IMAGE = { width: 360, height: 240 };
const photo = encodePng(IMAGE.width, IMAGE.height, (x, y) => [60 + ((x * 2) % 160), 120, 90 + ((y * 3) % 140), 255]);

/** Boxes drawn bottom to top, well apart so that each drag starts on empty canvas. */
const BOXES = [
  [{ x: 20, y: 20 }, { x: 90, y: 60 }],
  [{ x: 140, y: 90 }, { x: 210, y: 130 }],
  [{ x: 250, y: 170 }, { x: 330, y: 220 }],
] as const;

interface ShownItem {
  readonly id: string;
  readonly selected: boolean;
  readonly hidden: boolean;
  readonly upDisabled: boolean;
  readonly downDisabled: boolean;
}

/** The layers panel's items as shown, top of the list first. */
async function shownItems(): Promise<ShownItem[]> {
  return (await driver.executeScript(
    `return [...document.querySelectorAll('.qf-layer-item')].map((item) => ({
       id: item.getAttribute('data-layer-id'),
       selected: item.classList.contains('qf-layer-selected'),
       hidden: item.classList.contains('qf-layer-hidden'),
       upDisabled: item.querySelector('[data-action=up]').disabled,
       downDisabled: item.querySelector('[data-action=down]').disabled,
     }))`,
  )) as ShownItem[];
}

const itemButton = (id: string, action: string) => driver.findElement(By.css(`.qf-layer-item[data-layer-id="${id}"] [data-action=${action}]`));
const headerButton = () => driver.findElement(By.css(".qf-layers-panel .qf-panel-header-button"));

async function waitForItems(count: number): Promise<ShownItem[]> {
  return waitFor(async () => {
    const items = await shownItems();
    return items.length === count ? items : undefined;
  }, `${count} layer items`);
}

/** Deletes every layer with its Del button, then draws the three boxes. */
async function documentWithThreeLayers(): Promise<ShownItem[]> {
  for (const item of await shownItems()) await itemButton(item.id, "delete").click();
  await waitForItems(0);
  await driver.findElement(By.css(".qf-redaction-modes [data-mode=blackout]")).click();
  for (const [index, box] of BOXES.entries()) {
    await pointerGesture(driver, box);
    await waitForItems(index + 1);
  }
  return shownItems();
}

beforeAll(async () => {
  desktop = await startDesktop();
  mkdirSync(testOutput, { recursive: true });
  app = await launchApp(desktop, { name: "panels" });
  driver = app.driver;
  // Wide enough that the floating toolbar, centred over the workspace, stays clear of the
  // open left panel; at the default 860 pixels it spreads over both side panels.
  await driver.manage().window().setRect({ x: 0, y: 0, width: 1280, height: 800 });
  await waitForCanvasArea(app);
  await dropFiles(driver, [{ name: "photo.png", type: "image/png", bytes: photo }]);
  await waitForShownImage(driver);
  await waitForAnnotationOverlay(driver);
  await driver.findElement(By.css(".qf-rail-button[data-panel=layers]")).click();
  await waitFor(async () => ((await driver.executeScript("return document.querySelector('.qf-layers-panel') !== null")) ? true : undefined), "the layers panel");
});

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
});

describe("the layers panel in the main view", () => {
  it("lists drawn layers topmost first; Up on the second-highest makes it topmost and disables its Up", async () => {
    const [top, second, bottom] = await documentWithThreeLayers();
    expect(top).toMatchObject({ selected: true, upDisabled: true, downDisabled: false });
    expect(bottom).toMatchObject({ upDisabled: false, downDisabled: true });
    expect(await driver.findElement(By.css(".qf-layer-item .qf-layer-type")).getText()).toMatch(/^blackout$/i);

    await itemButton(second?.id ?? "", "up").click();
    const after = await waitFor(async () => {
      const items = await shownItems();
      return items[0]?.id === second?.id ? items : undefined;
    }, "the second layer on top");
    expect(after.map((item) => item.id)).toEqual([second?.id, top?.id, bottom?.id]);
    expect(after[0]?.upDisabled).toBe(true);
    expect(after[1]?.upDisabled).toBe(false);
    await screenshot(desktop.display, join(testOutput, "panels-layers.png"));
  });

  it("Hide all clears the selection; once all are hidden the header reads Show all and shows them all", async () => {
    await documentWithThreeLayers();
    expect(await headerButton().getText()).toBe("Hide all");
    expect(await driver.executeScript("return document.querySelector('.qf-selection-outline') !== null")).toBe(true);

    await headerButton().click();
    const hidden = await waitFor(async () => {
      const items = await shownItems();
      return items.every((item) => item.hidden) ? items : undefined;
    }, "every layer hidden");
    expect(hidden.some((item) => item.selected)).toBe(false);
    expect(await driver.executeScript("return document.querySelector('.qf-selection-outline') === null")).toBe(true);
    expect(await headerButton().getText()).toBe("Show all");

    await headerButton().click();
    await waitFor(async () => ((await shownItems()).every((item) => !item.hidden) ? true : undefined), "every layer shown");
    expect(await headerButton().getText()).toBe("Hide all");
  });

  it("reads Show all after each layer is hidden by its own button", async () => {
    const items = await documentWithThreeLayers();
    for (const item of items) await itemButton(item.id, "visibility").click();
    await waitFor(async () => ((await headerButton().getText()) === "Show all" ? true : undefined), "the header to read Show all");
    await headerButton().click();
    await waitFor(async () => ((await shownItems()).every((item) => !item.hidden) ? true : undefined), "every layer shown");
  });
});

describe("the right sidebar in the main view", () => {
  const frameSize = async () =>
    (await driver.executeScript(
      "const box = document.querySelector('.qf-canvas-frame').getBoundingClientRect(); return [Math.round(box.width), Math.round(box.height)];",
    )) as [number, number];

  it("the 1:1 chip squares the framed picture and Auto restores it", async () => {
    const [width, height] = await frameSize();
    expect(width).toBeGreaterThan(height);
    await driver.findElement(By.xpath("//div[contains(@class,'qf-ratio-chips')]/button[normalize-space()='1:1']")).click();
    await waitFor(async () => {
      const [w, h] = await frameSize();
      return w === h ? true : undefined;
    }, "a square frame");
    await driver.findElement(By.xpath("//div[contains(@class,'qf-ratio-chips')]/button[normalize-space()='Auto']")).click();
    await waitFor(async () => ((await frameSize()).join() === [width, height].join() ? true : undefined), "the frame's own ratio");
  });

  it("saves the current style under a typed name with Enter and marks the new preset", async () => {
    await driver.findElement(By.xpath("//button[normalize-space()='+ Save current']")).click();
    const field = await driver.switchTo().activeElement();
    expect(await field.getAttribute("placeholder")).toBe("Preset name");
    await field.sendKeys("Wide frame", Key.ENTER);
    const chip = await waitFor(async () => {
      const found = await driver.findElements(By.xpath("//div[contains(@class,'qf-preset-chips')]/button[normalize-space()='Wide frame']"));
      return found[0];
    }, "the new preset chip");
    expect(await chip.getAttribute("aria-pressed")).toBe("true");
    expect(await driver.findElements(By.css(".qf-preset-save input"))).toHaveLength(0);
    await driver.executeScript("document.querySelector('.qf-right-sidebar').scrollTop = 0");
    await screenshot(desktop.display, join(testOutput, "panels-sidebar.png"));
  });
});

describe("the left rail", () => {
  const pressed = async (panel: string) =>
    driver.findElement(By.css(`.qf-rail-button[data-panel=${panel}]`)).getAttribute("aria-pressed");
  const openPanel = async () => (await driver.executeScript("return document.querySelector('.qf-left-panel')?.getAttribute('data-panel') ?? null")) as string | null;

  it("switches from Layers to the history, which lists the dropped image, and closes it again", async () => {
    await driver.findElement(By.css(".qf-rail-button[data-panel=history]")).click();
    await waitFor(async () => ((await openPanel()) === "history" ? true : undefined), "the history panel");
    expect([await pressed("history"), await pressed("layers")]).toEqual(["true", "false"]);
    await waitFor(async () => ((await driver.findElements(By.css(".qf-history-entry"))).length === 1 ? true : undefined), "the photo's history entry");
    await screenshot(desktop.display, join(testOutput, "panels-history.png"));

    await driver.findElement(By.css(".qf-rail-button[data-panel=history]")).click();
    await waitFor(async () => ((await openPanel()) === null ? true : undefined), "no open panel");
    expect(await pressed("history")).toBe("false");
  });
});
