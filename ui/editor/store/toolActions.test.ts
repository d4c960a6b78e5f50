import { describe, expect, it, vi } from "vitest";
import { ok } from "../../services/result";
import { createTestKit, fakeImage, kitWithRects } from "./editorStoreTestKit";

describe("tool choice", () => {
  it("crop without an image says so and falls back to select", () => {
    const kit = createTestKit();
    kit.store.getState().setActiveTool("crop");
    expect(kit.store.getState()).toMatchObject({
      activeTool: "select", cropSession: null, statusMessage: { key: "status.load_an_image_before_cropping" },
    });
  });

  it("crop opens a box 10 % inside each edge; another tool closes it and keeps the selection", async () => {
    const kit = await kitWithRects(1);
    const history = kit.store.getState().history;
    kit.store.getState().setActiveTool("crop");
    expect(kit.store.getState()).toMatchObject({
      activeTool: "crop", cropSession: { active: true, bounds: { x: 100, y: 50, width: 800, height: 400 } },
    });
    kit.store.getState().setActiveTool("pen");
    expect(kit.store.getState()).toMatchObject({ activeTool: "pen", cropSession: null, selectedLayerId: "layer_1", history });
  });

  it("a redaction tool sets the mode, closes the crop and starts the scan", async () => {
    const kit = createTestKit();
    await kit.store.getState().loadImageDataUrl(fakeImage(100, 100));
    const scanImageForSensitiveData = vi.fn(async () => undefined);
    kit.store.setState({ scanImageForSensitiveData });
    kit.store.getState().setActiveTool("crop");
    kit.store.getState().activateRedactionTool("noise");
    expect(kit.store.getState()).toMatchObject({ activeTool: "noise", redactionMode: "noise", cropSession: null });
    expect(scanImageForSensitiveData).toHaveBeenCalledWith("noise");
  });

  it("the shape fill mode leaves existing shapes alone", async () => {
    const kit = await kitWithRects(1);
    const { layers } = kit.store.getState();
    kit.store.getState().setActiveShapeFillMode("filled");
    expect(kit.store.getState()).toMatchObject({ activeShapeFillMode: "filled", layers });
  });

  it("an imported file opens as an upload", async () => {
    const kit = createTestKit({ prepareImportedImageFile: async () => ok(fakeImage(64, 32)) });
    await kit.store.getState().importImageFile(new File(["x"], "shot.webp"));
    expect(kit.store.getState()).toMatchObject({ imageDataUrl: fakeImage(64, 32), imageNaturalWidth: 64 });
  });
});
