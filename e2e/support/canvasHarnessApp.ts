import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { WebDriver } from "selenium-webdriver";
import { launchApp, type AppUnderTest } from "./app";
import { startDesktop, type Desktop } from "./desktop";
import { bundleForPage, injectBundle } from "./pageScript";
import { repoRoot, testOutput } from "./paths";

/**
 * The editor workspace of e2e/harness/canvasHarness.tsx running in the app's web view on a
 * private desktop. The harness hands the test its store, so a test can set state no control
 * reaches yet.
 */
export interface CanvasHarnessApp {
  readonly desktop: Desktop;
  readonly app: AppUnderTest;
  readonly driver: WebDriver;
  /** Evaluates `expression` in the page with `state` bound to the store's state; `args` arrive as `arguments`. */
  storeCall(expression: string, ...args: unknown[]): Promise<unknown>;
  /** Stops the app and the desktop. */
  close(): Promise<void>;
}

/** Starts a desktop and the app named `name`, and mounts the harness with 24 px frame padding. */
export async function openCanvasHarness(name: string): Promise<CanvasHarnessApp> {
  const desktop = await startDesktop();
  let app: AppUnderTest | undefined;
  try {
    mkdirSync(testOutput, { recursive: true });
    // The harness replaces the page at once, so a first start's welcome screen never matters here.
    app = await launchApp(desktop, { name, onboarding: "show" });
    return await mountHarness(desktop, app);
  } catch (error) {
    // Nothing half started outlives a failed set-up.
    await app?.stop();
    await desktop.stop();
    throw error;
  }
}

async function mountHarness(desktop: Desktop, app: AppUnderTest): Promise<CanvasHarnessApp> {
  const driver = app.driver;
  const storeCall = (expression: string, ...args: unknown[]): Promise<unknown> =>
    driver.executeScript(`const state = window.quillframeCanvasHarness.store.getState(); return ${expression};`, ...args);
  await driver.get("about:blank");
  await injectBundle(driver, await bundleForPage(join(repoRoot, "e2e/harness/canvasHarness.tsx")));
  await storeCall("state.setFramePadding(24)");
  return {
    desktop,
    app,
    driver,
    storeCall,
    async close() {
      await app.stop();
      await desktop.stop();
    },
  };
}
