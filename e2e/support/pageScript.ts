import { build, type Rollup } from "vite";
import type { WebDriver } from "selenium-webdriver";

/** A test entry bundled for the page: its script and the styles its modules import. */
export interface PageBundle {
  readonly code: string;
  readonly css: string;
}

const bundles = new Map<string, PageBundle>();

/**
 * Bundles a test entry (and the UI modules it imports) into one script with the project's own
 * Vite, so a test can run those modules inside the app's real web view. The production build
 * is untouched: nothing of this reaches the app's assets.
 */
export async function bundleForPage(entry: string): Promise<PageBundle> {
  const cached = bundles.get(entry);
  if (cached !== undefined) return cached;
  const output = (await build({
    configFile: false,
    logLevel: "silent",
    // A production build whatever the test runner's own mode, as the app's assets are built.
    mode: "production",
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    esbuild: { jsx: "automatic", jsxDev: false },
    build: {
      write: false,
      minify: false,
      target: "es2022",
      lib: { entry, formats: ["iife"], name: "QuillframeTestEntry", fileName: () => "entry.js" },
    },
  })) as Rollup.RollupOutput | Rollup.RollupOutput[];
  const files = (Array.isArray(output) ? output[0] : output)?.output ?? [];
  const script = files.find((file) => file.type === "chunk");
  if (script?.type !== "chunk") throw new Error(`bundling ${entry} gave no script`);
  const css = files.map((file) => (file.type === "asset" && file.fileName.endsWith(".css") ? String(file.source) : "")).join("\n");
  const bundle = { code: script.code, css };
  bundles.set(entry, bundle);
  return bundle;
}

/** Runs the bundled entry in the page the driver shows, with its styles. */
export async function injectBundle(driver: WebDriver, bundle: PageBundle): Promise<void> {
  await driver.executeScript(
    `const style = document.createElement("style");
     style.textContent = arguments[0];
     document.head.appendChild(style);`,
    bundle.css,
  );
  await driver.executeScript(`${bundle.code}\nreturn true;`);
}
