import type { WebDriver } from "selenium-webdriver";
import { waitFor } from "./app";

/**
 * Waits until the page WebDriver is on has marked `readiness` on its document element: "ready"
 * once its view listens to the shell's events, "standby" once a page loaded ahead of time waits
 * for its window to be handed out.
 */
export async function waitForPageReadiness(driver: WebDriver, readiness: "standby" | "ready"): Promise<void> {
  await waitFor(
    async () => ((await driver.executeScript("return document.documentElement.dataset.ready ?? null")) === readiness ? true : undefined),
    `the page to be ${readiness}`,
  );
}

/**
 * Loads the page again and waits until the new document is ready. The old document's mark is
 * cleared first: a refresh that returns before the new document replaced the old one would
 * otherwise find the old page "ready" and hand events to a page about to go away.
 */
export async function reloadPage(driver: WebDriver): Promise<void> {
  await driver.executeScript("delete document.documentElement.dataset.ready");
  await driver.navigate().refresh();
  await waitForPageReadiness(driver, "ready");
}
