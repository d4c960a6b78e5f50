import { describe, expect, it } from "vitest";
import { decodeBase64, encodeBase64 } from "./base64";
import { PNG_SIGNATURE, keepEssentialChunks, pngHeaderSize, stripPngDataUrl } from "./pngChunks";

function chunk(type: string, data: number[] = [], crc = [1, 2, 3, 4]): number[] {
  const length = data.length;
  return [length >>> 24, (length >>> 16) & 255, (length >>> 8) & 255, length & 255, ...Array.from(type, (c) => c.charCodeAt(0)), ...data, ...crc];
}

function png(...chunks: number[][]): Uint8Array {
  return Uint8Array.from([...PNG_SIGNATURE, ...chunks.flat()]);
}

const dataUrl = (bytes: Uint8Array) => `data:image/png;base64,${encodeBase64(bytes)}`;

describe("keepEssentialChunks", () => {
  it("keeps critical chunks and tRNS byte for byte, in file order, and drops the rest", () => {
    const ihdr = chunk("IHDR", Array.from({ length: 13 }, (_, i) => i), [9, 9, 9, 9]);
    const input = png(
      ihdr,
      chunk("gAMA", [0, 0, 177, 143]),
      chunk("iCCP", [1, 2, 3]),
      chunk("sRGB", [0]),
      chunk("PLTE", [255, 0, 0]),
      chunk("tRNS", [0]),
      chunk("pHYs", [0, 0, 11, 19, 0, 0, 11, 19, 1]),
      chunk("IDAT", [120, 156, 1]),
      chunk("tEXt", [65, 0, 66]),
      chunk("tIME", [7, 234, 1, 1, 0, 0, 0]),
      chunk("IDAT", [2, 3]),
      chunk("IEND"),
    );
    const expected = png(ihdr, chunk("PLTE", [255, 0, 0]), chunk("tRNS", [0]), chunk("IDAT", [120, 156, 1]), chunk("IDAT", [2, 3]), chunk("IEND"));
    expect(keepEssentialChunks(input)).toEqual(expected);
  });

  it("stops after IEND and drops what follows", () => {
    expect(keepEssentialChunks(png(chunk("IHDR", [1]), chunk("IEND"), [0, 0, 0, 0, 73, 68, 65, 84, 0, 0, 0, 0]))).toEqual(
      png(chunk("IHDR", [1]), chunk("IEND")),
    );
  });

  it("drops a chunk that runs past the end and stops there", () => {
    const truncated = [0, 0, 0, 50, 73, 68, 65, 84, 1, 2, 3, 4, 5, 6];
    expect(keepEssentialChunks(png(chunk("IHDR", [1]), truncated))).toEqual(png(chunk("IHDR", [1])));
  });

  it("ignores a tail shorter than a chunk header", () => {
    expect(keepEssentialChunks(png(chunk("IHDR", [1]), [0, 0, 0]))).toEqual(png(chunk("IHDR", [1])));
  });

  it("returns bytes without the signature unchanged", () => {
    const notPng = Uint8Array.from([137, 80, 78, 71, 0, 0, 0, 0, 1, 2]);
    expect(keepEssentialChunks(notPng)).toBe(notPng);
    expect(keepEssentialChunks(Uint8Array.from([137, 80]))).toEqual(Uint8Array.from([137, 80]));
  });
});

describe("stripPngDataUrl", () => {
  const input = png(chunk("IHDR", [1]), chunk("gAMA", [1]), chunk("IDAT", [2]), chunk("IEND"));

  it("filters the payload of a PNG data URL, whatever the case of its prefix", () => {
    const stripped = png(chunk("IHDR", [1]), chunk("IDAT", [2]), chunk("IEND"));
    expect(stripPngDataUrl(dataUrl(input))).toBe(dataUrl(stripped));
    expect(stripPngDataUrl(`  DATA:IMAGE/PNG;BASE64,${encodeBase64(input)}\n`)).toBe(dataUrl(stripped));
  });

  it.each([
    "data:image/jpeg;base64,AAAA",
    "data:image/png,raw",
    "data:image/png;base64,@@not base64@@",
    "",
  ])("returns %j unchanged", (text) => {
    expect(stripPngDataUrl(text)).toBe(text);
  });

  it("re-encodes a payload that is not a PNG as it is", () => {
    expect(stripPngDataUrl("data:image/png;base64,AQID")).toBe("data:image/png;base64,AQID");
  });
});

describe("base64", () => {
  it("round-trips every byte value and a payload longer than one encoding chunk", () => {
    const bytes = Uint8Array.from({ length: 70_000 }, (_, i) => (i * 7) % 256);
    expect(decodeBase64(encodeBase64(bytes))).toEqual(bytes);
    expect(encodeBase64(Uint8Array.from([0, 255, 128]))).toBe("AP+A");
  });

  it("refuses text that is not Base64", () => {
    expect(decodeBase64("ab$d")).toBeNull();
  });
});

describe("pngHeaderSize", () => {
  const ihdr = (width: number, height: number) => chunk("IHDR", [...be32(width), ...be32(height), 8, 6, 0, 0, 0]);
  function be32(value: number): number[] {
    return [value >>> 24, (value >>> 16) & 255, (value >>> 8) & 255, value & 255];
  }

  it.each<[string, Uint8Array, { width: number; height: number } | null]>([
    ["an 8K header", png(ihdr(7680, 4320)), { width: 7680, height: 4320 }],
    ["the largest size a header states", png(ihdr(0x7fffffff, 1)), { width: 0x7fffffff, height: 1 }],
    ["a header cut short", png(ihdr(7680, 4320)).subarray(0, 20), null],
    ["a zero width", png(ihdr(0, 4320)), null],
    ["another chunk first", png(chunk("tEXt", Array(13).fill(1))), null],
    ["an IHDR of the wrong length", png(chunk("IHDR", Array(12).fill(1))), null],
    ["no signature", Uint8Array.from(ihdr(7680, 4320)), null],
  ])("reads %s", (_name, bytes, size) => {
    expect(pngHeaderSize(bytes)).toEqual(size);
  });
});
