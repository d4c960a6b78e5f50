import { describe, expect, it } from "vitest";
import { engineImage } from "./tesseractEngine";

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

describe("engineImage", () => {
  it("hands a Base64 data URL over as the bytes of its file", async () => {
    const image = engineImage(`data:image/png;base64,${Buffer.from(PNG_SIGNATURE).toString("base64")}`);
    expect(image).toBeInstanceOf(Blob);
    expect([...new Uint8Array(await (image as Blob).arrayBuffer())]).toEqual(PNG_SIGNATURE);
  });

  it.each([
    ["an object URL", "blob:quillframe://app/0b6e1c"],
    ["a page asset", "quillframe://app/fixture.png"],
    ["a data URL that is not Base64", "data:image/svg+xml,%3Csvg%3E"],
    ["a data URL with broken Base64", "data:image/png;base64,@@@"],
    ["text without a comma", "data:image/png;base64"],
  ])("leaves %s to the engine as it is", (_name, url) => {
    expect(engineImage(url)).toBe(url);
  });
});
