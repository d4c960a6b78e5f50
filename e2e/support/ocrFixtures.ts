// Screenshots of known text rendered with ImageMagick and Debian's DejaVu fonts, with the box of
// every word as ground truth: each word's ink box is measured alone and placed at a known pen position.
import { execFile } from "node:child_process";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);

export interface TruthWord {
  readonly text: string;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

export interface TextFixture {
  readonly png: Buffer;
  readonly words: readonly TruthWord[];
  readonly width: number;
  readonly height: number;
}

export interface TextFixtureOptions {
  readonly lines: readonly string[];
  readonly width: number;
  readonly height: number;
  readonly pointSize?: number;
  readonly dark?: boolean;
  readonly margin?: number;
}

const FONT = "DejaVu-Sans";

/** The ink box of one word drawn with its pen at (0, baseline) on a canvas large enough for it. */
async function inkBox(word: string, pointSize: number): Promise<{ x: number; y: number; width: number; height: number }> {
  const baseline = pointSize * 2;
  const { stdout } = await run("convert", [
    "-size", `${pointSize * (word.length + 4)}x${pointSize * 3}`, "xc:white",
    "-font", FONT, "-pointsize", String(pointSize), "-fill", "black",
    "-annotate", `+${pointSize}+${baseline}`, word,
    "-format", "%@", "info:",
  ]);
  const match = /^(\d+)x(\d+)\+(\d+)\+(\d+)/.exec(stdout.trim());
  if (match === null) throw new Error(`no ink box for ${word}: ${stdout}`);
  const [, width, height, x, y] = match.map(Number) as [number, number, number, number, number];
  return { x: x - pointSize, y: y - baseline, width, height };
}

/** Renders the lines word by word, left to right, and writes the PNG to `dir`. */
export async function renderTextFixture(dir: string, name: string, options: TextFixtureOptions): Promise<TextFixture> {
  const pointSize = options.pointSize ?? 18;
  const margin = options.margin ?? 40;
  const lineStep = Math.round(pointSize * 2.2);
  const gap = Math.round(pointSize * 0.6);
  const unique = [...new Set(options.lines.flatMap((line) => line.split(" ")))];
  const boxes = new Map(await Promise.all(unique.map(async (word) => [word, await inkBox(word, pointSize)] as const)));
  const words: TruthWord[] = [];
  const annotations: string[] = [];
  options.lines.forEach((line, row) => {
    const baseline = margin + pointSize + row * lineStep;
    let pen = margin;
    for (const text of line.split(" ")) {
      const box = boxes.get(text);
      if (box === undefined) throw new Error(`unmeasured word ${text}`);
      words.push({ text, x: pen + box.x, y: baseline + box.y, width: box.width, height: box.height });
      annotations.push("-annotate", `+${pen}+${baseline}`, text);
      pen += box.x + box.width + gap;
    }
  });
  const path = join(dir, `${name}.png`);
  const [background, ink] = options.dark === true ? ["#1e1f24", "#e6e6e6"] : ["#ffffff", "#1a1a1a"];
  await run("convert", [
    "-size", `${options.width}x${options.height}`, `xc:${background}`,
    "-font", FONT, "-pointsize", String(pointSize), "-fill", ink,
    ...annotations,
    "-define", "png:color-type=2", path,
  ]);
  return { png: await readFile(path), words, width: options.width, height: options.height };
}

/** A QR code PNG made by qrencode; `inverted` swaps its colours (light modules on dark). */
export async function renderQrFixture(dir: string, name: string, data: string, inverted = false): Promise<Buffer> {
  const path = join(dir, `${name}.png`);
  const colours = inverted ? ["--foreground=FFFFFF", "--background=111111"] : [];
  await run("qrencode", ["-o", path, "-s", "6", "-m", "4", ...colours, data]);
  return readFile(path);
}
