import { join } from "node:path";
import { waitFor, type AppUnderTest } from "../../e2e/support/app";
import { bundleForPage, injectBundle } from "../../e2e/support/pageScript";
import { repoRoot } from "../../e2e/support/paths";

/** Waits until the app's main page has rendered its main view. */
export async function waitForMainView(app: AppUnderTest): Promise<void> {
  await waitFor(
    async () => ((await app.driver.executeScript("return document.querySelector('.qf-main-view') !== null")) ? true : undefined),
    "the main view",
    60_000,
  );
}

/**
 * Runs a bench entry (bundled with the UI modules it imports) in the app's own page, where the
 * command channel is open. The bundle brings its own copy of the bridge module, which takes over
 * the page's event entry point; the page's own is put back so the app keeps hearing its events.
 */
export async function loadHarness(app: AppUnderTest, entry: string): Promise<void> {
  await app.driver.manage().setTimeouts({ script: 900_000 });
  const bundle = await bundleForPage(join(repoRoot, entry));
  await app.driver.executeScript("window.__qfPageEventEntry = window.__quillframeEvent;");
  await injectBundle(app.driver, bundle);
  await app.driver.executeScript("if (window.__qfPageEventEntry) window.__quillframeEvent = window.__qfPageEventEntry;");
}

/** Calls an async function the harness put on `window` (dotted path) and returns its value. */
export async function callHarness<T>(app: AppUnderTest, path: string, ...args: unknown[]): Promise<T> {
  const reply = (await app.driver.executeAsyncScript(
    `const [path, args, done] = arguments;
     const target = path.split(".").reduce((object, key) => (object == null ? undefined : object[key]), window);
     Promise.resolve()
       .then(() => target(...args))
       .then((value) => done({ value }), (error) => done({ error: String((error && error.stack) || error) }));`,
    path,
    args,
  )) as { value?: T; error?: string };
  if (reply.error !== undefined) throw new Error(`${path} failed in the page: ${reply.error}`);
  return reply.value as T;
}
