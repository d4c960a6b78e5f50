import { isCompletePngDataUrl } from "./pngPayload";

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const IHDR = [0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0x1f, 0x15, 0xc4, 0x89];
const IEND = [0, 0, 0, 0, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82];

function dataUrlOf(bytes: readonly number[]): string {
  return `data:image/png;base64,${btoa(String.fromCharCode(...bytes))}`;
}

describe("isCompletePngDataUrl", () => {
  const whole = [...SIGNATURE, ...IHDR, ...IEND];
  it.each([
    ["a whole PNG", whole, true],
    ["a whole PNG with one byte more before the end chunk", [...SIGNATURE, ...IHDR, 0, ...IEND], true],
    ["cut short by five bytes", whole.slice(0, -5), false],
    ["cut short by one byte", whole.slice(0, -1), false],
    ["without its signature", [...IHDR, ...IEND, ...IEND], false],
    ["with a changed end chunk CRC", [...SIGNATURE, ...IHDR, ...IEND.slice(0, -1), 0x83], false],
  ])("%s: %s", (_name, bytes, complete) => {
    expect(isCompletePngDataUrl(dataUrlOf(bytes))).toBe(complete);
  });

  it.each(["", "data:image/png;base64,", "no comma", "data:image/png;base64,!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"])(
    "refuses text that is no PNG data URL: %j",
    (text) => {
      expect(isCompletePngDataUrl(text)).toBe(false);
    },
  );
});
