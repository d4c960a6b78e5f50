import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { ADDED_KEYS, READING_RULE_KEYS, WRITTEN_OUT_KEYS } from "./catalogueKeys.testdata";
import { EN_MESSAGES } from "./en";

const catalogue: Readonly<Record<string, string>> = EN_MESSAGES;
const BASE_KEYS = [...READING_RULE_KEYS, ...WRITTEN_OUT_KEYS];

/** "errors.capture_payload_is_empty" reads "Capture payload is empty". */
function readKey(key: string): string {
  const words = (key.split(".").at(-1) ?? "").replaceAll("_", " ");
  return words.charAt(0).toUpperCase() + words.slice(1);
}

describe("English catalogue", () => {
  it("holds exactly the program's keys, each once", () => {
    const all = [...BASE_KEYS, ...ADDED_KEYS];
    expect(new Set(all).size).toBe(all.length);
    expect(Object.keys(catalogue).sort()).toEqual([...all].sort());
  });

  it("reads the reading-rule keys as the rule says, and only those", () => {
    for (const key of READING_RULE_KEYS) expect(catalogue[key], key).toBe(readKey(key));
    for (const key of WRITTEN_OUT_KEYS) expect(catalogue[key], key).not.toBe(readKey(key));
  });

  it("writes placeholders only as {{name}}", () => {
    for (const [key, text] of Object.entries(catalogue)) {
      const withoutPlaceholders = text.replaceAll(/\{\{[A-Za-z]\w*\}\}/g, "");
      expect(withoutPlaceholders, key).not.toMatch(/[{}]/);
      expect(text.trim(), key).not.toBe("");
    }
  });
});

// Names with a family prefix that are not messages: breadcrumb events of the crash trail.
const NOT_MESSAGES = new Set([
  "crash.recorded",
  "capture.start",
  "capture.started",
  "capture.failed",
  "capture.finished",
  "capture.cancelled",
  "ocr.start",
  "ocr.stop",
  "ocr.done",
  "ocr.fail",
  "ocr.aborted",
  "ocr.exception",
  "ocr.stale",
  "ocr.recognize.begin",
  "ocr.recognize.end",
  "ocr.worker.create",
  "ocr.worker.ready",
  "ocr.worker.error",
  "ocr.worker.abort",
  "ocr.worker.terminate",
  "ocr.worker.local_fail",
  "ocr.warmup.start",
  "ocr.warmup.done",
  "ocr.warmup.fail",
  "ocr.warmup.cancel",
]);

const FAMILIES = "errors|settings|status|sidebar|toolbar|ocr|onboarding|actions|tray|common|canvas|zoom|crash|capture|ui";
const KEY_LITERAL = new RegExp(String.raw`(["'\x60])((?:${FAMILIES})\.[A-Za-z0-9_.]*[A-Za-z0-9_])\1`, "g");
const FILE_NAME = /\.(?:png|jpe?g|json|js|ts|tsx|css|html|svg|txt|sh|desktop)$/;
const repoRoot = fileURLToPath(new URL("../..", import.meta.url));

function sourceFiles(dir: string, extensions: RegExp): string[] {
  return readdirSync(join(repoRoot, dir), { recursive: true, encoding: "utf8" })
    .map((file) => join(dir, file))
    .filter((file) => extensions.test(file) && !/\.test\.tsx?$|\.testdata\.ts$/.test(file))
    .filter((file) => !file.startsWith(join("ui", "i18n", "en")));
}

/** Every catalogue-looking literal in the program's sources, with the file it came from. */
function keyLiterals(): Map<string, string> {
  const found = new Map<string, string>();
  const files = [...sourceFiles("ui", /\.tsx?$/), ...sourceFiles("src", /\.(?:cpp|cc|h|hpp)$/)];
  for (const file of files) {
    for (const match of readFileSync(join(repoRoot, file), "utf8").matchAll(KEY_LITERAL)) {
      const key = match[2] ?? "";
      if (!NOT_MESSAGES.has(key) && !FILE_NAME.test(key)) found.set(key, relative(repoRoot, join(repoRoot, file)));
    }
  }
  return found;
}

describe("keys used by the program", () => {
  it("are all in the catalogue", () => {
    const used = keyLiterals();
    expect(used.get("tray.captureDelay")).toBe(join("ui", "desktop", "trayLabels.ts"));
    const missing = [...used].filter(([key]) => !(key in catalogue)).map(([key, file]) => `${key} (${file})`);
    expect(missing).toEqual([]);
  });
});
