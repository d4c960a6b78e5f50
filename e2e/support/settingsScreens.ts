import { By, Key, type WebDriver, type WebElement } from "selenium-webdriver";
import { waitFor, type AppUnderTest } from "./app";

/** The settings record the page has stored, or null when there is none. */
export async function storedSettings(app: AppUnderTest): Promise<Record<string, unknown> | null> {
  const text = (await app.driver.executeScript("return localStorage.getItem('quillframe.settings')")) as string | null;
  return text === null ? null : (JSON.parse(text) as Record<string, unknown>);
}

export async function waitForStored(app: AppUnderTest, matches: (record: Record<string, unknown>) => boolean, what: string) {
  return waitFor(async () => {
    const record = await storedSettings(app);
    return record !== null && matches(record) ? record : undefined;
  }, what);
}

export const isShown = async (driver: WebDriver, selector: string): Promise<boolean> =>
  (await driver.executeScript("return document.querySelector(arguments[0]) !== null", selector)) === true;

export async function waitUntilShown(driver: WebDriver, selector: string, shown = true): Promise<void> {
  await waitFor(async () => ((await isShown(driver, selector)) === shown ? true : undefined), `${selector} ${shown ? "to show" : "to go"}`);
}

/** A button by the text it shows, clicked as a user clicks it. */
export async function clickButton(driver: WebDriver, text: string, within = ""): Promise<void> {
  await driver.findElement(By.xpath(`${within}//button[normalize-space()="${text}"]`)).click();
}

/** The switch whose label starts with this text. */
export function switchLabelled(driver: WebDriver, label: string): Promise<WebElement> {
  return driver.findElement(By.xpath(`//button[@role="switch"][starts-with(normalize-space(), "${label}")]`));
}

export async function openSettingsFromCaptureBar(driver: WebDriver): Promise<void> {
  await clickButton(driver, "Settings", "//div[contains(@class, 'qf-capture-bar')]");
  await waitUntilShown(driver, ".settingsModal");
}

export async function closeSettingsWithEscape(driver: WebDriver): Promise<void> {
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitUntilShown(driver, ".settingsModal", false);
}

/** Quits through the app, so the web view writes its storage out before the process ends. */
export async function quitApp(app: AppUnderTest): Promise<void> {
  await app.send("quit_app");
  await app.waitForExit();
  await app.stop();
}
