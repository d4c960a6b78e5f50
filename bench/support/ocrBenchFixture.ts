// The text screenshot the OCR benches read, the shipped model unpacked beside it, and native
// `tesseract` timed on the same image with the same model on one thread.
import { execFile } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { gunzipSync } from "node:zlib";
import { renderTextFixture, type TextFixture } from "../../e2e/support/ocrFixtures";
import { repoRoot, testOutput } from "../../e2e/support/paths";

const run = promisify(execFile);

export const OCR_BENCH_PHRASES: readonly string[] = [
  "Settings General Capture Output Privacy Shortcuts About",
  "Save screenshots to the Pictures folder and keep a history of 50 entries",
  "Upload destination: image host, SFTP server or S3 bucket (eu-west-1)",
  "Copy the public link after upload and clear it after 60 seconds",
  "Run OCR after screenshot and hide e-mail addresses, phone numbers and keys",
  "Version 0.1.0 built on 2026-12-15 for Linux x86_64 with GTK 3.24",
];

/** The 26 lines of the 1920 × 1080 fixture, the phrases repeated in turn. */
export function ocrFixtureLines(phrases: readonly string[] = OCR_BENCH_PHRASES): string[] {
  return Array.from({ length: 26 }, (_, index) => phrases[index % phrases.length] ?? "");
}

/** Where the shipped (gzip) model is after the build. */
export const SHIPPED_MODEL = join(repoRoot, "build/ocr-model/Latin.traineddata.gz");

export interface OcrBenchFixture {
  readonly dir: string;
  readonly fixture: TextFixture;
  /** Folder holding the shipped model unpacked, for native `tesseract`. */
  readonly tessdata: string;
  /** Milliseconds native `tesseract` takes for the fixture with the shipped model, one thread. */
  nativeMs(): Promise<number>;
}

/** Renders the fixture under test-output/`name` and unpacks the shipped model beside it. */
export async function prepareOcrBench(name: string, phrases?: readonly string[]): Promise<OcrBenchFixture> {
  const dir = join(testOutput, name);
  mkdirSync(dir, { recursive: true });
  const fixture = await renderTextFixture(dir, "screen-1920", { width: 1920, height: 1080, lines: ocrFixtureLines(phrases), pointSize: 16, margin: 30 });
  const tessdata = join(dir, "tessdata");
  mkdirSync(tessdata, { recursive: true });
  writeFileSync(join(tessdata, "Latin.traineddata"), gunzipSync(readFileSync(SHIPPED_MODEL)));
  return {
    dir,
    fixture,
    tessdata,
    async nativeMs() {
      const started = performance.now();
      await run("tesseract", [join(dir, "screen-1920.png"), "-", "--tessdata-dir", tessdata, "-l", "Latin", "--oem", "1"], {
        env: { ...process.env, OMP_THREAD_LIMIT: "1" },
        maxBuffer: 16 * 1024 * 1024,
      });
      return performance.now() - started;
    },
  };
}
