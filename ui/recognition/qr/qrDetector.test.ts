import { describe, expect, it } from "vitest";
import { fail, ok } from "../../services/result";
import { createQrDetector, type DecodedQr, type RgbaPixels } from "./qrDetector";

const PIXELS: RgbaPixels = { data: new Uint8ClampedArray(4), width: 1, height: 1 };

function detector(decoded: DecodedQr | null) {
  return createQrDetector({ readPixels: async () => ok(PIXELS), decode: () => decoded });
}

describe("detectQrCodes", () => {
  it.each([
    [
      "a tilted code as the upright box around its corners",
      { text: "https://example.org", corners: [{ x: 20, y: 10 }, { x: 60, y: 14 }, { x: 56, y: 54 }, { x: 16, y: 50 }] },
      [{ id: "qr-0", data: "https://example.org", bounds: { x: 16, y: 10, width: 44, height: 44 } }],
    ],
    ["a code with no text as none", { text: "", corners: [{ x: 0, y: 0 }, { x: 9, y: 9 }] }, []],
    ["no code as none", null, []],
    ["a degenerate code at least one pixel wide", { text: "x", corners: [{ x: 5, y: 5 }, { x: 5, y: 5 }] }, [{ id: "qr-0", data: "x", bounds: { x: 5, y: 5, width: 1, height: 1 } }]],
  ])("reports %s", async (_name, decoded, hits) => {
    expect(await detector(decoded).detectQrCodes("data:image/png;base64,AA")).toEqual({ ok: true, data: hits });
  });

  it("needs an image and passes on a pixel-reading failure", async () => {
    expect(await detector(null).detectQrCodes(null)).toEqual(fail("errors.image_source_is_required_for_qr_detection"));
    const failing = createQrDetector({ readPixels: async () => fail("Failed to load image"), decode: () => null });
    expect(await failing.detectQrCodes("data:image/png;base64,AA")).toEqual(fail("Failed to load image"));
  });
});
