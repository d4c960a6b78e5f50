// QR codes in the real app: codes made by qrencode are opened in the editor, found by the scan
// every load starts, outlined on the canvas, and a click opens an http(s) link through the
// desktop's default browser (a stand-in that records the address) or copies anything else.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { launchApp, makeUserDirs, waitFor, type AppUnderTest } from "./support/app";
import { readClipboard } from "./support/clipboard";
import { startDesktop, type Desktop } from "./support/desktop";
import { dropFiles, shownImageUrl, statusText, waitForCanvasArea, waitForShownImage } from "./support/editorPage";
import { renderQrFixture } from "./support/ocrFixtures";
import { testOutput } from "./support/paths";
import { installStandInBrowser, type StandInBrowser } from "./support/standInBrowser";

let desktop: Desktop;
let app: AppUnderTest;
let browser: StandInBrowser;
const fixtures = join(testOutput, "qr");

async function openCode(name: string, data: string, inverted = false): Promise<void> {
  const png = await renderQrFixture(fixtures, name, data, inverted);
  const previous = await shownImageUrl(app.driver);
  await dropFiles(app.driver, [{ name: `${name}.png`, type: "image/png", bytes: png }]);
  await waitForShownImage(app.driver, previous);
  await waitFor(async () => ((await statusText(app.driver)) === "Found 1 QR code(s) - click to open" ? true : undefined), "the code to be found");
}

async function clickCode(): Promise<void> {
  await app.driver.findElement(By.css(".qf-qr-hit rect")).click();
}

beforeAll(async () => {
  desktop = await startDesktop();
  mkdirSync(fixtures, { recursive: true });
  const dirs = makeUserDirs(desktop, "qr");
  browser = installStandInBrowser(dirs, join(desktop.root, "browser-opened"));
  app = await launchApp(desktop, { name: "qr", dirs });
  await waitForCanvasArea(app);
});

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
});

describe("QR codes in the opened image", () => {
  it.each([
    ["a dark code on white", false],
    ["a light code on a dark background (the inverted image is tried)", true],
  ])("opens the link of %s in the browser", async (_name, inverted) => {
    browser.forget();
    const url = `https://example.org/quillframe?inverted=${String(inverted)}`;
    await openCode(inverted ? "inverted" : "normal", url, inverted);
    const tag = await app.driver.findElement(By.css(".qf-qr-hit text")).getText();
    expect(tag).toBe("QR");
    await clickCode();
    const opened = await waitFor(async () => browser.opened() ?? undefined, "the browser to be asked");
    expect(opened).toBe(url);
    expect(await statusText(app.driver)).toBe("Opened QR link");
  });

  it("copies an ftp link instead of opening it", async () => {
    browser.forget();
    const url = "ftp://files.example.org/pub/report.pdf";
    await openCode("ftp", url);
    await clickCode();
    await waitFor(async () => ((await statusText(app.driver)) === "QR content copied" ? true : undefined), "the copy");
    expect((await readClipboard(desktop.display, "UTF8_STRING")).stdout.toString("utf8")).toBe(url);
    expect(browser.opened()).toBeNull();
  });
});
