import { describe, expect, it } from "vitest";
import { buildGoogleLensUrl } from "./lensUrl";

describe("buildGoogleLensUrl", () => {
  it.each([
    [" https://files.catbox.moe/ab c.png ", { ok: true, data: "https://lens.google.com/uploadbyurl?url=https%3A%2F%2Ffiles.catbox.moe%2Fab%20c.png" }],
    ["http://host/a?b=1&c=2", { ok: true, data: "https://lens.google.com/uploadbyurl?url=http%3A%2F%2Fhost%2Fa%3Fb%3D1%26c%3D2" }],
    ["  ", { ok: false, error: { key: "errors.public_image_url_is_required" } }],
    ["files.catbox.moe/x.png", { ok: false, error: { key: "errors.public_image_url_is_invalid" } }],
    ["ftp://host/x.png", { ok: false, error: { key: "errors.public_image_url_must_be_http_s" } }],
  ])("%j", (input, expected) => {
    expect(buildGoogleLensUrl(input)).toEqual(expected);
  });
});
