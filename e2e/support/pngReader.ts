import { inflateSync } from "node:zlib";
import { rgbaImage, type RgbaImage } from "./rgbaImage";

/**
 * A small PNG reader for checking exported files byte by byte in the test process, apart from
 * the engine that wrote them: chunk list, and 8-bit RGB/RGBA pixels of non-interlaced images.
 */

export interface PngChunk {
  readonly type: string;
  readonly data: Buffer;
}

/** A decoded PNG's pixels, widened to RGBA. */
export type DecodedPng = RgbaImage;

/** IHDR colour types the reader knows. */
export const PNG_RGB = 2;
export const PNG_RGBA = 6;

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

export function pngChunks(bytes: Buffer): PngChunk[] {
  if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error("not a PNG");
  const chunks: PngChunk[] = [];
  let offset = 8;
  while (offset + 12 <= bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString("latin1", offset + 4, offset + 8);
    chunks.push({ type, data: bytes.subarray(offset + 8, offset + 8 + length) });
    offset += 12 + length;
    if (type === "IEND") break;
  }
  return chunks;
}

function paeth(a: number, b: number, c: number): number {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

function unfilter(raw: Buffer, width: number, height: number, channels: number): Uint8Array {
  const stride = width * channels;
  const out = new Uint8Array(stride * height);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)] ?? 0;
    for (let x = 0; x < stride; x += 1) {
      const value = raw[y * (stride + 1) + 1 + x] ?? 0;
      const left = x >= channels ? (out[y * stride + x - channels] ?? 0) : 0;
      const up = y > 0 ? (out[(y - 1) * stride + x] ?? 0) : 0;
      const upLeft = y > 0 && x >= channels ? (out[(y - 1) * stride + x - channels] ?? 0) : 0;
      const predictor = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter] ?? 0;
      out[y * stride + x] = (value + predictor) & 255;
    }
  }
  return out;
}

export function decodePng(bytes: Buffer): DecodedPng {
  const chunks = pngChunks(bytes);
  const header = chunks.find((chunk) => chunk.type === "IHDR")?.data;
  if (header === undefined) throw new Error("no IHDR");
  const width = header.readUInt32BE(0);
  const height = header.readUInt32BE(4);
  const [bitDepth, colourType, , , interlace] = [header[8], header[9], header[10], header[11], header[12]];
  if (bitDepth !== 8 || interlace !== 0 || (colourType !== PNG_RGBA && colourType !== PNG_RGB)) {
    throw new Error(`unsupported PNG: depth ${bitDepth}, colour type ${colourType}, interlace ${interlace}`);
  }
  const channels = colourType === PNG_RGBA ? 4 : 3;
  const raw = inflateSync(Buffer.concat(chunks.filter((chunk) => chunk.type === "IDAT").map((chunk) => chunk.data)));
  const samples = unfilter(raw, width, height, channels);
  const pixels = new Uint8Array(width * height * 4);
  for (let index = 0; index < width * height; index += 1) {
    pixels[index * 4] = samples[index * channels] ?? 0;
    pixels[index * 4 + 1] = samples[index * channels + 1] ?? 0;
    pixels[index * 4 + 2] = samples[index * channels + 2] ?? 0;
    pixels[index * 4 + 3] = channels === 4 ? (samples[index * channels + 3] ?? 0) : 255;
  }
  return rgbaImage(width, height, pixels);
}

/** The colour type in a PNG's header (PNG_RGB, PNG_RGBA, …). */
export function pngColourType(bytes: Buffer): number | undefined {
  return pngChunks(bytes).find((chunk) => chunk.type === "IHDR")?.data[9];
}

/** The bytes of a PNG data URL. */
export function dataUrlBytes(dataUrl: string): Buffer {
  const marker = dataUrl.indexOf("base64,");
  if (marker < 0) throw new Error("not a Base64 data URL");
  return Buffer.from(dataUrl.slice(marker + 7), "base64");
}
