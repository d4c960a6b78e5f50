import { describe, expect, it } from "vitest";
import { fail, ok, type Result } from "../../services/result";
import { createTestKit } from "./editorStoreTestKit";
import type { EditorStoreDeps } from "./ports";

// A real-looking PNG data URL: the search sends its Base64 payload.
const IMAGE = "data:image/png;base64,iVBORw0KGgo=";
const CROPPED = "data:image/png;base64,Q1JPUA==";

function searchKit(overrides: Partial<EditorStoreDeps> = {}) {
  const uploads: string[] = [];
  const opened: string[] = [];
  const crops: unknown[] = [];
  const kit = createTestKit({
    decodeImage: async () => ok({ width: 200, height: 100 }),
    cropImage: async (_image, bounds) => {
      crops.push(bounds);
      return ok(CROPPED);
    },
    uploadForImageSearch: async (pngBase64) => {
      uploads.push(pngBase64);
      return ok("https://files.catbox.moe/abc123.png");
    },
    openUrl: async (url) => {
      opened.push(url);
      return ok(true as const);
    },
    ...overrides,
  });
  return { kit, uploads, opened, crops };
}

const status = (kit: ReturnType<typeof createTestKit>) => kit.store.getState().statusMessage?.key;

describe("image search", () => {
  it("begins a session with the select tool, and the dragged region is uploaded and opened in Lens", async () => {
    const { kit, uploads, opened, crops } = searchKit();
    await kit.store.getState().loadImageDataUrl(IMAGE);
    kit.store.getState().beginLensSearch();
    expect(kit.store.getState()).toMatchObject({ lensSearchSession: { active: true }, activeTool: "select", cropSession: null });
    expect(status(kit)).toBe("status.drag_a_rectangle_around_the_product_then_release");
    const region = { x: 10, y: 10, width: 50, height: 40 };
    await kit.store.getState().searchWithGoogleLens(region);
    expect(crops).toEqual([region]);
    expect(uploads).toEqual(["Q1JPUA=="]);
    expect(opened).toEqual(["https://lens.google.com/uploadbyurl?url=https%3A%2F%2Ffiles.catbox.moe%2Fabc123.png"]);
    expect(kit.store.getState()).toMatchObject({ imageSearchPending: false, lensSearchSession: null });
    expect(status(kit)).toBe("status.opened_google_lens");
  });

  it("sends the whole image without a region", async () => {
    const { kit, uploads, crops } = searchKit();
    await kit.store.getState().loadImageDataUrl(IMAGE);
    await kit.store.getState().searchWithGoogleLens();
    expect(crops).toEqual([]);
    expect(uploads).toEqual(["iVBORw0KGgo="]);
  });

  it("refuses in local-only mode, sending nothing", async () => {
    const { kit, uploads } = searchKit();
    await kit.store.getState().loadImageDataUrl(IMAGE);
    await kit.store.getState().updateSettings({ localOnlyMode: true });
    kit.store.getState().beginLensSearch();
    expect(kit.store.getState().lensSearchSession).toBeNull();
    expect(status(kit)).toBe("status.google_lens_is_unavailable_in_local_only_mode");
    await kit.store.getState().searchWithGoogleLens({ x: 0, y: 0, width: 20, height: 20 });
    expect(uploads).toEqual([]);
    expect(status(kit)).toBe("status.google_lens_is_unavailable_in_local_only_mode");
  });

  it("does nothing for a second search while the first is uploading", async () => {
    let finish: (result: Result<string>) => void = () => undefined;
    const uploads: string[] = [];
    const { kit } = searchKit({
      uploadForImageSearch: (pngBase64) => {
        uploads.push(pngBase64);
        return new Promise((resolve) => (finish = resolve));
      },
    });
    await kit.store.getState().loadImageDataUrl(IMAGE);
    const first = kit.store.getState().searchWithGoogleLens();
    await new Promise((resolve) => setTimeout(resolve, 0));
    await kit.store.getState().searchWithGoogleLens();
    expect(uploads).toHaveLength(1);
    expect(kit.store.getState().imageSearchPending).toBe(true);
    finish(fail("Upload failed: 503"));
    await first;
    expect(kit.store.getState().imageSearchPending).toBe(false);
    expect(status(kit)).toBe("Upload failed: 503");
  });

  it.each([
    ["no upload destination", { uploadForImageSearch: undefined }, "actions.image_search_needs_uploads"],
    ["an address that is not http(s)", { uploadForImageSearch: async () => ok("ftp://host/x.png") }, "errors.public_image_url_must_be_http_s"],
    ["a crop failure", { cropImage: async () => fail("errors.crop_area_is_too_small") }, "errors.crop_area_is_too_small"],
  ])("ends with the failing step's message on %s, opening nothing", async (_name, overrides, key) => {
    const { kit, opened } = searchKit(overrides as Partial<EditorStoreDeps>);
    await kit.store.getState().loadImageDataUrl(IMAGE);
    await kit.store.getState().searchWithGoogleLens({ x: 0, y: 0, width: 30, height: 30 });
    expect(opened).toEqual([]);
    expect(kit.store.getState().imageSearchPending).toBe(false);
    expect(status(kit)).toBe(key);
  });

  it("cancels an active session only", async () => {
    const { kit } = searchKit();
    await kit.store.getState().loadImageDataUrl(IMAGE);
    kit.store.getState().cancelLensSearch();
    expect(status(kit)).not.toBe("status.google_lens_search_cancelled");
    kit.store.getState().beginLensSearch();
    kit.store.getState().cancelLensSearch();
    expect(kit.store.getState().lensSearchSession).toBeNull();
    expect(status(kit)).toBe("status.google_lens_search_cancelled");
  });
});
