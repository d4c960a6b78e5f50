import { describe, expect, it } from "vitest";
import { DEFAULT_FRAME_STYLE } from "../model/frameStyle";
import { exportService } from "./exportService";

describe("dataUrlToBase64", () => {
  it.each([
    ["data:image/png;base64,iVBORw0KGgo=", { ok: true, data: "iVBORw0KGgo=" }],
    ["data:image/png;base64,a;base64,b", { ok: true, data: "a;base64,b" }],
    ["data:image/png;base64,", { ok: true, data: "" }],
    ["data:image/png,raw", { ok: false, error: { key: "errors.invalid_png_data_url" } }],
    ["", { ok: false, error: { key: "errors.invalid_png_data_url" } }],
  ])("%j gives %j", (dataUrl, expected) => {
    expect(exportService.dataUrlToBase64(dataUrl)).toEqual(expected);
  });
});

describe("base64ToBytes", () => {
  it("decodes standard Base64", () => {
    expect(exportService.base64ToBytes("iVBORw==")).toEqual({ ok: true, data: Uint8Array.from([137, 80, 78, 71]) });
  });

  it.each(["iVBO*w==", "ab$d", "A"])("fails on %j", (text) => {
    expect(exportService.base64ToBytes(text)).toEqual({ ok: false, error: { key: "errors.failed_to_decode_png_bytes" } });
  });

});

describe("composePngDataUrl without a usable image", () => {
  it("refuses a request without an image before decoding anything", async () => {
    // Node has no Image: reaching the decode would throw instead of failing cleanly.
    const result = await exportService.composePngDataUrl({
      imageDataUrl: null,
      imageNaturalWidth: 100,
      imageNaturalHeight: 100,
      frameStyle: DEFAULT_FRAME_STYLE,
      layers: [],
    });
    expect(result).toEqual({ ok: false, error: { key: "status.nothing_to_export" } });
  });

  it.each([
    [0, 10],
    [10, -1],
    [Number.NaN, 10],
  ])("refuses an image size of %d × %d", async (width, height) => {
    const result = await exportService.composePngDataUrl({
      imageDataUrl: "data:image/png;base64,AAAA",
      imageNaturalWidth: width,
      imageNaturalHeight: height,
      frameStyle: DEFAULT_FRAME_STYLE,
      layers: [],
    });
    expect(result).toEqual({ ok: false, error: { key: "errors.image_size_is_unavailable" } });
  });
});
