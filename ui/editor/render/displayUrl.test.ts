import { afterEach, describe, expect, it, vi } from "vitest";
import { OBJECT_URL_MIN_LENGTH, createDisplayUrls, displayUrl } from "./displayUrl";

const MIN = 64;

function longDataUrl(fill: string): string {
  return `data:image/png;base64,${fill.repeat(MIN / 4)}`;
}

describe("displayUrl", () => {
  afterEach(() => vi.restoreAllMocks());

  it("keeps short and non-Base64 data URLs as they are", () => {
    const created = vi.spyOn(URL, "createObjectURL");
    const urls = createDisplayUrls(MIN);
    expect(urls("data:image/png;base64,iVBORw0KGgo=")).toBe("data:image/png;base64,iVBORw0KGgo=");
    const plain = `data:text/plain,${"a".repeat(MIN)}`;
    expect(urls(plain)).toBe(plain);
    expect(displayUrl(longDataUrl("AAEC"))).toBe(longDataUrl("AAEC"));
    expect(OBJECT_URL_MIN_LENGTH).toBeGreaterThan(MIN);
    expect(created).not.toHaveBeenCalled();
  });

  it("loads a long data URL from an object URL of its bytes, reused and revoked after the last few", async () => {
    const blobs: Blob[] = [];
    vi.spyOn(URL, "createObjectURL").mockImplementation((blob) => {
      blobs.push(blob as Blob);
      return `blob:quillframe/${blobs.length}`;
    });
    const revoked = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => undefined);
    const urls = createDisplayUrls(MIN);

    const first = longDataUrl("AAEC");
    expect(urls(first)).toBe("blob:quillframe/1");
    expect(urls(first)).toBe("blob:quillframe/1");
    expect(blobs).toHaveLength(1);
    expect(blobs[0]?.type).toBe("image/png");
    expect(blobs[0]?.size).toBe((MIN / 4) * 3);
    const bytes = await blobs[0]?.slice(0, 6).arrayBuffer();
    expect(new Uint8Array(bytes ?? new ArrayBuffer(0))).toEqual(new Uint8Array([0, 1, 2, 0, 1, 2]));

    urls(longDataUrl("AAED"));
    urls(longDataUrl("AAEE"));
    expect(urls(first)).toBe("blob:quillframe/1");
    expect(revoked).not.toHaveBeenCalled();
    urls(longDataUrl("AAEF"));
    expect(revoked).toHaveBeenCalledTimes(1);
    expect(revoked).toHaveBeenCalledWith("blob:quillframe/2");
  });
});
