import { decodeAhead } from "./decodeAhead";

const DATA_URL = "data:image/png;base64,iVBORw0KGgo=";

describe("decodeAhead", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("decodes the image's bytes into a bitmap", async () => {
    const bitmap = { width: 1920, height: 1080 };
    const blob = new Blob(["png"]);
    const fetchBytes = vi.fn(async () => ({ blob: async () => blob }));
    const decode = vi.fn(async () => bitmap);
    vi.stubGlobal("fetch", fetchBytes);
    vi.stubGlobal("createImageBitmap", decode);

    expect(await decodeAhead(DATA_URL)).toBe(bitmap);
    expect(fetchBytes).toHaveBeenCalledWith(DATA_URL);
    expect(decode).toHaveBeenCalledWith(blob);
  });

  it.each([
    ["the page cannot decode off its thread", undefined, async () => ({ blob: async () => new Blob([]) })],
    ["the bytes are not an image", () => Promise.reject(new DOMException("The source image could not be decoded.")), async () => ({ blob: async () => new Blob(["text"]) })],
    ["the bytes cannot be read", async () => ({}), () => Promise.reject(new TypeError("Load failed"))],
  ])("answers null when %s, leaving the image to be shown the usual way", async (_case, decode, fetchBytes) => {
    vi.stubGlobal("createImageBitmap", decode);
    vi.stubGlobal("fetch", fetchBytes);
    expect(await decodeAhead(DATA_URL)).toBeNull();
  });
});
