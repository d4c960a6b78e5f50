import { ensurePngExtension, resolveFilenamePattern, sanitizeExportFilename } from "./exportFilename";

// 2024-03-05 07:08:09.123 local time
const NOW = new Date(2024, 2, 5, 7, 8, 9, 123);

describe("resolveFilenamePattern", () => {
  it.each([
    ["", `quillframe-${NOW.getTime()}.png`],
    ["   \t ", `quillframe-${NOW.getTime()}.png`],
    ["{app}-{date}-{time}", "quillframe-2024-03-05-070809.png"],
    ["{timestamp}{timestamp}", `${NOW.getTime()}${NOW.getTime()}.png`],
    ["a:b", "a-b.png"],
    ["...", "quillframe.png"],
    ["Shot.PNG", "Shot.png"],
    ["photo.jpg", "photo.jpg.png"],
    [".jpg", "jpg.png"],
    ["shot\u0000\u0007\u001f\u007fname", "shotname.png"],
    ["tab\there", "tabhere.png"],
    ["a/b\\c?d%e*f:g|h\"i<j>k", "a-b-c-d-e-f-g-h-i-j-k.png"],
    ["  many    spaces  here ", "many spaces here.png"],
    ["..hidden..", "hidden.png"],
    ["{date}/{time}", "2024-03-05-070809.png"],
    ["{unknown}", "{unknown}.png"],
    ["Ünïcödé 截图", "Ünïcödé 截图.png"],
  ])("resolves %j to %j", (pattern, expected) => {
    expect(resolveFilenamePattern(pattern, { now: NOW })).toBe(expected);
  });

  it("uses the current time without a context", () => {
    const before = Date.now();
    const name = resolveFilenamePattern("{timestamp}");
    const stamp = Number(name.replace(".png", ""));
    expect(stamp).toBeGreaterThanOrEqual(before);
    expect(stamp).toBeLessThanOrEqual(Date.now());
  });
});

describe("sanitizeExportFilename", () => {
  it.each([
    ["", "quillframe.png"],
    ["   ", "quillframe.png"],
    ["\u0001\u0002", "quillframe.png"],
    ["name. ", "name"],
    [" . name . ", " name "], // the dots go after the trim; ensurePngExtension trims again
  ])("cleans %j to %j", (input, expected) => {
    expect(sanitizeExportFilename(input)).toBe(expected);
  });
});

describe("ensurePngExtension", () => {
  it.each([
    ["", "quillframe.png"],
    ["  ", "quillframe.png"],
    ["shot", "shot.png"],
    ["shot.png", "shot.png"],
    ["shot.Png", "shot.png"],
    [" shot.PNG ", "shot.png"],
    ["shot.png.jpg", "shot.png.jpg.png"],
    ["shotpng", "shotpng.png"],
  ])("makes %j into %j", (input, expected) => {
    expect(ensurePngExtension(input)).toBe(expected);
  });
});
