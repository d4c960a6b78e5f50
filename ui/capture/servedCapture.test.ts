import { captureImageUrl, isServedCaptureUrl } from "./servedCapture";
import { toPngDataUrl } from "./pngPayload";

const SERVED = "quillframe://app/captures/9b2c.png";
const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
/** A PNG's signature and IHDR chunk stating 7680 × 4320, then a few bytes of its data. */
const PNG_BYTES = new Uint8Array([
  ...PNG_SIGNATURE,
  ...[0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52],
  ...[0, 0, 0x1e, 0, 0, 0, 0x10, 0xe0, 8, 2, 0, 0, 0],
  ...[1, 2, 3, 4, 0, 0, 0, 0],
]);

describe("served captures", () => {
  it.each([
    [SERVED, true],
    ["quillframe://app/captures/", false],
    ["quillframe://app/index.html", false],
    ["https://example.com/captures/9b2c.png", false],
    ["iVBORw0KGgo", false],
  ])("%s is a served capture URL: %s", (text, served) => {
    expect(isServedCaptureUrl(text)).toBe(served);
  });

  it("keeps a served capture's URL as the image to load and turns Base64 into a data URL", () => {
    expect(toPngDataUrl(SERVED)).toBe(SERVED);
    expect(toPngDataUrl("iVBORw0KGgo")).toBe("data:image/png;base64,iVBORw0KGgo");
  });

  it("fetches a served capture once and holds its bytes as a PNG blob, never as text, with its header's size", async () => {
    const fetched: string[] = [];
    const held: [Blob, string][] = [];
    const result = await captureImageUrl(
      SERVED,
      async (url) => {
        fetched.push(url);
        return new Blob([PNG_BYTES], { type: "application/octet-stream" });
      },
      (blob, servedUrl) => {
        held.push([blob, servedUrl]);
        return "blob:quillframe://app/1";
      },
    );
    expect(fetched).toEqual([SERVED]);
    expect(result).toEqual({ ok: true, data: { url: "blob:quillframe://app/1", size: { width: 7680, height: 4320 } } });
    expect(held.map(([blob, servedUrl]) => [blob.type, servedUrl])).toEqual([["image/png", SERVED]]);
    const [[blob] = [new Blob()]] = held;
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(PNG_BYTES);
  });

  it("passes a data URL through without fetching", async () => {
    const result = await captureImageUrl("data:image/png;base64,AAAA", async () => {
      throw new Error("must not fetch");
    });
    expect(result).toEqual({ ok: true, data: { url: "data:image/png;base64,AAAA", size: null } });
  });

  it("holds a served capture whose header states no size without one: the editor then loads it to learn it", async () => {
    const result = await captureImageUrl(SERVED, async () => new Blob([new Uint8Array(PNG_SIGNATURE)]), () => "blob:quillframe://app/2");
    expect(result).toEqual({ ok: true, data: { url: "blob:quillframe://app/2", size: null } });
  });

  it.each([
    ["a fetch that fails", SERVED, async () => Promise.reject(new Error("HTTP 404"))],
    ["an empty body", SERVED, async () => new Blob([])],
    ["a URL of another origin", "https://example.com/a.png", async () => new Blob([PNG_BYTES])],
  ])("refuses %s with \"Failed to load image\"", async (_case, image, fetcher) => {
    expect(await captureImageUrl(image, fetcher, () => "blob:never")).toEqual({
      ok: false,
      error: { key: "status.failed_to_load_image" },
    });
  });
});
