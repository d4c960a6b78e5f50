/**
 * The picture of text the OCR warm-up reads: lines of ordinary interface text, dark on light,
 * drawn by the page itself (nothing is fetched). Measured in the web view, a sample a third the
 * size of a 1920 × 1080 screen warms the engine as much as a whole job does; a few short lines
 * leave the next job a third slower than a warm one.
 */
export const WARM_UP_LINES = [
  "Settings General Capture Output Privacy Shortcuts About Updates",
  "Save screenshots to the Pictures folder and keep a history of 50 entries",
  "Upload destination: image host, SFTP server or S3 bucket (eu-west-1)",
  "Copy the public link after upload and clear it after 60 seconds",
  "Run OCR after screenshot and hide e-mail addresses, phone numbers and keys",
  "Version 0.1.0 built on 2026-12-15 for Linux x86_64 with GTK 3.24",
  "Press Print Screen to capture the whole desktop or drag a region",
  "Blur, blackout and noise boxes cover names, cards and IBAN numbers",
] as const;

/** Times the lines are repeated down the sample. */
const REPEATS = 3;
const FONT_PX = 16;
const LINE_PX = 26;
const MARGIN_PX = 12;
const WIDTH_PX = 960;

export function warmUpSampleLines(lines: readonly string[] = WARM_UP_LINES, repeats = REPEATS): string[] {
  return Array.from({ length: lines.length * repeats }, (_, index) => lines[index % lines.length] ?? "");
}

export function warmUpSampleSize(lineCount: number, width = WIDTH_PX): { width: number; height: number } {
  return { width, height: 2 * MARGIN_PX + lineCount * LINE_PX };
}

/** Draws the lines on a canvas of the page and returns it as a PNG data URL. */
export async function drawWarmUpSample(lines: readonly string[] = warmUpSampleLines(), sampleWidth = WIDTH_PX): Promise<string> {
  const { width, height } = warmUpSampleSize(lines.length, sampleWidth);
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (context === null) throw new Error("no drawing surface for the OCR warm-up");
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, width, height);
  context.fillStyle = "#1f2933";
  context.font = `${FONT_PX}px sans-serif`;
  context.textBaseline = "top";
  lines.forEach((line, index) => context.fillText(line, MARGIN_PX, MARGIN_PX + index * LINE_PX, width - 2 * MARGIN_PX));
  return Promise.resolve(canvas.toDataURL("image/png"));
}
