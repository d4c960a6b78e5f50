import { describe, expect, it, vi } from "vitest";
import { fail, ok, type Result } from "../../services/result";
import type { Bounds } from "../model/bounds";
import { createTestKit, fakeImage, kitWithRects } from "./editorStoreTestKit";

/** Cuts "images" of the fake decoder: the result carries the floored size of the box. */
const cutFake = async (_dataUrl: string, bounds: Bounds): Promise<Result<string>> =>
  ok(fakeImage(Math.floor(bounds.width), Math.floor(bounds.height), "-cropped"));

describe("crop box", () => {
  it("updates while a crop is open and is ignored otherwise", async () => {
    const kit = await kitWithRects(0);
    kit.store.getState().updateCropBounds({ x: 1, y: 2, width: 30, height: 40 });
    expect(kit.store.getState().cropSession).toBeNull();
    kit.store.getState().beginCrop();
    const history = kit.store.getState().history;
    kit.store.getState().updateCropBounds({ x: 1.5, y: 2, width: 30, height: 40 });
    expect(kit.store.getState()).toMatchObject({ cropSession: { active: true, bounds: { x: 1.5, y: 2, width: 30, height: 40 } }, history });
  });

  it("cancel closes the crop and returns to select without touching the document", async () => {
    const kit = await kitWithRects(2);
    const { layers, history, imageDataUrl } = kit.store.getState();
    kit.store.getState().setActiveTool("crop");
    kit.store.getState().cancelCrop();
    expect(kit.store.getState()).toMatchObject({ cropSession: null, activeTool: "select", layers, history, imageDataUrl });
  });

  it("loading another image closes an open crop", async () => {
    const kit = await kitWithRects(0);
    kit.store.getState().beginCrop();
    await kit.store.getState().loadImageDataUrl(fakeImage(20, 20));
    expect(kit.store.getState()).toMatchObject({ cropSession: null, activeTool: "select" });
  });
});

describe("applyCrop", () => {
  it("without an image or an open crop does nothing", async () => {
    const cropImage = vi.fn(cutFake);
    const kit = createTestKit({ cropImage });
    await kit.store.getState().applyCrop();
    await kit.store.getState().loadImageDataUrl(fakeImage(100, 100));
    const before = kit.store.getState();
    await kit.store.getState().applyCrop();
    expect(cropImage).not.toHaveBeenCalled();
    expect(kit.store.getState()).toBe(before);
  });

  it("puts the cropped image in place without layers; one undo brings back the full image and its layers", async () => {
    const cropImage = vi.fn(cutFake);
    const kit = await kitWithRects(3, { cropImage });
    const uncropped = kit.store.getState();
    kit.store.getState().setActiveTool("crop");
    await kit.store.getState().applyCrop();

    expect(cropImage).toHaveBeenCalledWith(fakeImage(1000, 500), { x: 100, y: 50, width: 800, height: 400 });
    expect(kit.store.getState()).toMatchObject({
      imageDataUrl: fakeImage(800, 400, "-cropped"),
      imageNaturalWidth: 800,
      imageNaturalHeight: 400,
      layers: [],
      selectedLayerId: null,
      activeTool: "select",
      cropSession: null,
      statusMessage: { key: "status.crop_applied" },
    });
    expect(kit.store.getState().history.past).toHaveLength(uncropped.history.past.length + 1);

    kit.store.getState().undo();
    expect(kit.store.getState()).toMatchObject({
      imageDataUrl: fakeImage(1000, 500),
      imageNaturalWidth: 1000,
      imageNaturalHeight: 500,
      layers: uncropped.layers,
    });
    kit.store.getState().redo();
    expect(kit.store.getState()).toMatchObject({ imageDataUrl: fakeImage(800, 400, "-cropped"), layers: [] });
  });

  it("hands the cropped image to the load followers, as every load does (screenshot history)", async () => {
    const follower = vi.fn();
    const kit = await kitWithRects(1, { cropImage: cutFake, hooks: { afterImageLoad: [follower] } });
    follower.mockClear();
    kit.store.getState().beginCrop();
    kit.store.getState().updateCropBounds({ x: 0, y: 0, width: 64.9, height: 32 });
    await kit.store.getState().applyCrop();
    expect(follower).toHaveBeenCalledTimes(1);
    expect(follower.mock.calls[0]?.[0]).toMatchObject({ dataUrl: fakeImage(64, 32, "-cropped"), width: 64, height: 32, source: "upload" });
  });

  it.each<[string, Partial<Parameters<typeof createTestKit>[0]>, string]>([
    ["a refused crop", { cropImage: async () => fail("errors.crop_area_is_out_of_bounds") }, "errors.crop_area_is_out_of_bounds"],
    ["a crop result that does not decode", { cropImage: async () => ok("data:image/png;base64,broken") }, "status.failed_to_load_image"],
    ["a window without the crop service", {}, "Crop is unavailable in this window"],
  ])("%s becomes the status and leaves the crop open on the same image", async (_, overrides, key) => {
    const kit = await kitWithRects(2, overrides);
    kit.store.getState().beginCrop();
    const { layers, history, cropSession } = kit.store.getState();
    await kit.store.getState().applyCrop();
    expect(kit.store.getState()).toMatchObject({
      statusMessage: { key }, activeTool: "crop", cropSession, layers, history, imageDataUrl: fakeImage(1000, 500),
    });
  });

  it("drops a result that arrives after the crop was cancelled or the image replaced", async () => {
    let finish: (result: Result<string>) => void = () => undefined;
    const kit = await kitWithRects(1, { cropImage: () => new Promise((resolve) => (finish = resolve)) });
    kit.store.getState().beginCrop();
    const applying = kit.store.getState().applyCrop();
    kit.store.getState().cancelCrop();
    finish(ok(fakeImage(8, 8)));
    await applying;
    expect(kit.store.getState()).toMatchObject({ imageDataUrl: fakeImage(1000, 500), statusMessage: null });

    kit.store.getState().beginCrop();
    const second = kit.store.getState().applyCrop();
    await kit.store.getState().loadImageDataUrl(fakeImage(30, 30));
    finish(ok(fakeImage(8, 8)));
    await second;
    expect(kit.store.getState().imageDataUrl).toBe(fakeImage(30, 30));
  });
});
