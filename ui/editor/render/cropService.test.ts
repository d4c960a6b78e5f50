import type { Bounds } from "../model/bounds";
import { createCropService, type CropDrawing } from "./cropService";

/** Drawing that "decodes" a fixed-size image and reports which rectangle it was asked to copy. */
function drawing(overrides: Partial<CropDrawing<string>> = {}) {
  const copied: unknown[] = [];
  const fake: CropDrawing<string> = {
    decode: async (dataUrl) => ({ source: dataUrl, width: 400, height: 300 }),
    copyToPngDataUrl: async (image, rect) => {
      copied.push(rect);
      return `data:image/png;base64,${rect.width}x${rect.height}`;
    },
    ...overrides,
  };
  return { copied, service: createCropService(fake) };
}

const IMAGE = "data:image/png;base64,AAAA";

describe("cropToDataUrl", () => {
  it("copies the rounded rectangle and returns it as a PNG data URL", async () => {
    const { copied, service } = drawing();
    expect(await service.cropToDataUrl(IMAGE, { x: 10.7, y: 20.2, width: 100.9, height: 50.5 })).toEqual({
      ok: true,
      data: "data:image/png;base64,100x50",
    });
    expect(copied).toEqual([{ left: 10, top: 20, width: 100, height: 50 }]);
  });

  it("refuses a box too small before decoding anything", async () => {
    const { service } = drawing({ decode: () => Promise.reject(new Error("must not decode")) });
    expect(await service.cropToDataUrl(IMAGE, { x: 0, y: 0, width: 1, height: 10 })).toEqual({
      ok: false,
      error: { key: "errors.crop_area_is_too_small" },
    });
  });

  const cases: [string, Partial<CropDrawing<string>>, Bounds, string][] = [
    ["a box outside the decoded image", {}, { x: 399, y: 0, width: 50, height: 50 }, "errors.crop_area_is_out_of_bounds"],
    ["no drawing surface", { copyToPngDataUrl: async () => null }, { x: 0, y: 0, width: 50, height: 50 }, "errors.canvas_unavailable"],
    ["an image that does not decode", { decode: () => Promise.reject(new Error("The source image cannot be decoded.")) }, { x: 0, y: 0, width: 50, height: 50 }, "The source image cannot be decoded."],
    ["a failure without a message", { copyToPngDataUrl: () => Promise.reject(new Error("")) }, { x: 0, y: 0, width: 50, height: 50 }, "Crop failed"],
    ["a canvas too large to encode (WebKit answers \"data:,\")", { copyToPngDataUrl: async () => "data:," }, { x: 0, y: 0, width: 50, height: 50 }, "Crop failed"],
  ];
  it.each(cases)("fails on %s", async (_, overrides, bounds, key) => {
    const { service } = drawing(overrides);
    expect(await service.cropToDataUrl(IMAGE, bounds)).toEqual({ ok: false, error: { key } });
  });
});
