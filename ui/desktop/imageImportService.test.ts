import { describe, expect, it } from "vitest";
import { imageImportService } from "./imageImportService";

// Only the paths that never reach the web view's file reader or canvas run here; decoding and
// re-encoding are covered by the end-to-end import tests in the real web view.
describe("imageImportService", () => {
  it("refuses an empty file before reading it", async () => {
    // Node has no FileReader: reaching the read would throw instead of failing cleanly.
    expect(await imageImportService.prepareImportedImageFile(new File([], "shot.png", { type: "image/png" }))).toEqual({
      ok: false,
      error: { key: "errors.image_file_is_empty" },
    });
  });

  it("refuses an unsupported type before reading it", async () => {
    const result = await imageImportService.prepareImportedImageFile(new File(["GIF89a"], "anim.gif", { type: "image/gif" }));
    expect(result).toEqual({ ok: false, error: { key: "Unsupported image type. Use PNG, JPG, JPEG, BMP, or WebP." } });
  });

  it.each([
    ["data:image/png;base64,iVBORw0KGgo=", { ok: true, data: "data:image/png;base64,iVBORw0KGgo=" }],
    [" DATA:IMAGE/PNG;base64,AAAA", { ok: true, data: " DATA:IMAGE/PNG;base64,AAAA" }],
    ["   ", { ok: false, error: { key: "errors.invalid_image_data" } }],
  ])("normalising %j gives %j without decoding", async (dataUrl, expected) => {
    expect(await imageImportService.normalizeToPngDataUrl(dataUrl)).toEqual(expected);
  });
});
