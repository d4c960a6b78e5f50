import { describe, expect, it } from "vitest";
import { IMPORT_ACCEPT, extensionFromPath, mimeFromDataUrl, validateImageFile } from "./imageImportRules";

const UNSUPPORTED = "Unsupported image type. Use PNG, JPG, JPEG, BMP, or WebP.";

describe("extensionFromPath", () => {
  it.each([
    ["shot.png", "png"],
    ["  /home/me/Photo.JPEG  ", "jpeg"],
    ["C:\\Users\\me\\scan.Bmp", "bmp"],
    ["archive.tar.webp", "webp"],
    ["dir.with.dots/name", null],
    [".png", null],
    ["/tmp/.png", null],
    ["name.", null],
    ["", null],
    ["noextension", null],
  ])("%j gives %j", (path, expected) => {
    expect(extensionFromPath(path)).toBe(expected);
  });
});

describe("mimeFromDataUrl", () => {
  it.each([
    ["data:image/png;base64,AAAA", "image/png"],
    ["  DATA:Image/JPEG;base64,AAAA", "image/jpeg"],
    ["data:text/plain,hello", "text/plain"],
    ["data:;base64,AAAA", null],
    ["data:,hello", null],
    ["image/png;base64,AAAA", null],
    ["", null],
  ])("%j gives %j", (dataUrl, expected) => {
    expect(mimeFromDataUrl(dataUrl)).toBe(expected);
  });
});

describe("validateImageFile", () => {
  it.each([
    [{ name: "photo.JPEG", type: "", size: 10 }, null],
    [{ name: "screen", type: " Image/WebP ", size: 10 }, null],
    [{ name: "shot.txt", type: "image/png", size: 10 }, null],
    [{ name: "scan.bmp", type: "application/octet-stream", size: 10 }, null],
    [{ name: ".png", type: "", size: 10 }, UNSUPPORTED],
    [{ name: "vector.svg", type: "image/svg+xml", size: 10 }, UNSUPPORTED],
    [{ name: "anim.gif", type: "image/gif", size: 10 }, UNSUPPORTED],
    [{ name: "shot.png", type: "image/png", size: 0 }, "errors.image_file_is_empty"],
  ])("%j → %j", (file, error) => {
    const result = validateImageFile(file);
    expect(result.ok ? null : result.error.key).toBe(error);
  });

  it("refuses a missing file as empty", () => {
    expect(validateImageFile(null)).toEqual({ ok: false, error: { key: "errors.image_file_is_empty" } });
    expect(validateImageFile(undefined)).toEqual({ ok: false, error: { key: "errors.image_file_is_empty" } });
  });
});

it("offers every extension with a leading dot to the file picker", () => {
  expect(IMPORT_ACCEPT).toBe(".png,.jpg,.jpeg,.bmp,.webp");
});
