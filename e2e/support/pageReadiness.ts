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
