/**
 * The small picture of text the OCR warm-up reads: a few lines of ordinary interface text, dark
 * on light, drawn by the page itself (nothing is fetched). Enough text for the engine to run its
 * layout analysis and its line recogniser over several lines.
 */
export const WARM_UP_LINES = [
  "Settings General Capture Output Privacy Shortcuts",
  "Save screenshots to the Pictures folder (50 entries)",
  "Upload destination: image host, SFTP server or S3",
  "Version 0.1.0 built on 2026-12-15 for Linux x86_64",
] as const;

const FONT_PX = 16;
const LINE_PX = 26;
const MARGIN_PX = 12;
const WIDTH_PX = 480;

export function warmUpSampleSize(lines: readonly string[] = WARM_UP_LINES): { width: number; height: number } {
  return { width: WIDTH_PX, height: 2 * MARGIN_PX + lines.length * LINE_PX };
}

/** Draws the lines on a canvas of the page and returns it as a PNG data URL. */
export async function drawWarmUpSample(lines: readonly string[] = WARM_UP_LINES): Promise<string> {
  const { width, height } = warmUpSampleSize(lines);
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
