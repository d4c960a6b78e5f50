import type { CropService } from "../editor/render/cropService";
import { fail, ok } from "../services/result";
import { rejectWith, scriptedChannel } from "./captureTestKit";
import { createCaptureWindowService } from "./captureWindowService";

const IMAGE = "data:image/png;base64,AAAA";
const CROPPED = "data:image/png;base64,BBBB";

function overlay(replies: Parameters<typeof scriptedChannel>[0] = {}, options: Parameters<typeof scriptedChannel>[1] = {}) {
  const channel = scriptedChannel(replies, { label: "capture-overlay", ...options });
  const crops: unknown[] = [];
  const crop: CropService = {
    cropToDataUrl: async (dataUrl, bounds) => {
      crops.push([dataUrl, bounds]);
      return bounds.width > 1 ? ok(CROPPED) : fail("errors.crop_area_is_too_small");
    },
  };
  return { channel, crops, service: createCaptureWindowService({ channel, crop }) };
}

describe("loadPendingCapture", () => {
  it.each([
    ["a bare payload gets the data-URL prefix", { pngBase64: "AAAA", width: 1280, height: 800 }, { dataUrl: IMAGE, width: 1280, height: 800 }],
    ["a data URL is kept as it is", { pngBase64: "data:image/png;base64,CCCC", width: 2, height: 3 }, { dataUrl: "data:image/png;base64,CCCC", width: 2, height: 3 }],
    ["a size that is not a number counts as unknown", { pngBase64: "AAAA", width: "wide" }, { dataUrl: IMAGE, width: 0, height: 0 }],
  ])("%s", async (_, payload, loaded) => {
    const { service } = overlay({ get_pending_capture: () => payload });
    expect(await service.loadPendingCapture()).toEqual({ ok: true, data: loaded });
  });

  it.each([[null], [{}], [{ pngBase64: "" }], [{ pngBase64: "   " }], [{ pngBase64: 5 }], ["AAAA"]])(
    "reports No pending capture for the reply %j",
    async (reply) => {
      const { service } = overlay({ get_pending_capture: () => reply });
      expect(await service.loadPendingCapture()).toEqual({ ok: false, error: { key: "errors.no_pending_capture" } });
    },
  );

  it("shows the core's own text when the slot cannot be read", async () => {
    const { service } = overlay({ get_pending_capture: rejectWith("Failed to lock capture state") });
    expect(await service.loadPendingCapture()).toEqual({ ok: false, error: { key: "Failed to lock capture state" } });
  });
});

describe("finishing and cancelling", () => {
  it("finishWithFull broadcasts the image, empties the slot and closes the overlay, in that order", async () => {
    const { channel, service } = overlay();
    expect(await service.finishWithFull(IMAGE)).toEqual({ ok: true, data: undefined });
    expect(channel.calls).toEqual([
      ["emit:capture-finished", { dataUrl: IMAGE }],
      ["clear_pending_capture", {}],
      ["plugin:window|close", { label: "capture-overlay" }],
    ]);
  });

  it("closes no window when it does not run in the overlay", async () => {
    const { channel, service } = overlay({}, { label: "main" });
    await service.finishWithFull(IMAGE);
    await service.cancelOverlay();
    expect(channel.names()).toEqual(["emit:capture-finished", "clear_pending_capture", "emit:capture-cancelled", "clear_pending_capture"]);
  });

  it("keeps the overlay open with its capture when the broadcast fails", async () => {
    const { channel, service } = overlay({}, { failingEvents: ["capture-finished"] });
    expect((await service.finishWithFull(IMAGE)).ok).toBe(false);
    expect(channel.names()).toEqual(["emit:capture-finished"]);
  });

  it("still closes the overlay when the slot cannot be emptied", async () => {
    const { channel, service } = overlay({ clear_pending_capture: rejectWith("Failed to lock capture state") });
    expect((await service.finishWithFull(IMAGE)).ok).toBe(true);
    expect(channel.names().at(-1)).toBe("plugin:window|close");
  });

  it("finishWithRegion crops and broadcasts the cropped image", async () => {
    const { channel, crops, service } = overlay();
    const region = { x: 10.5, y: 20, width: 100, height: 50 };
    expect(await service.finishWithRegion(IMAGE, region)).toEqual({ ok: true, data: undefined });
    expect(crops).toEqual([[IMAGE, region]]);
    expect(channel.calls[0]).toEqual(["emit:capture-finished", { dataUrl: CROPPED }]);
    expect(channel.names()).toEqual(["emit:capture-finished", "clear_pending_capture", "plugin:window|close"]);
  });

  it("finishWithRegion returns a crop failure and does nothing else", async () => {
    const { channel, service } = overlay();
    expect(await service.finishWithRegion(IMAGE, { x: 0, y: 0, width: 1, height: 1 })).toEqual({
      ok: false,
      error: { key: "errors.crop_area_is_too_small" },
    });
    expect(channel.calls).toEqual([]);
  });

  it("cancelOverlay broadcasts an empty object, empties the slot and closes, even when the notice fails", async () => {
    const { channel, service } = overlay({}, { failingEvents: ["capture-cancelled"] });
    await service.cancelOverlay();
    expect(channel.calls).toEqual([
      ["emit:capture-cancelled", {}],
      ["clear_pending_capture", {}],
      ["plugin:window|close", { label: "capture-overlay" }],
    ]);
  });
});

describe("subscriptions", () => {
  it("hands finished images and cancellations to the handlers until unsubscribed", async () => {
    const { channel, service } = overlay();
    const seen: string[] = [];
    const stopFinished = service.onCaptureFinished((dataUrl) => seen.push(dataUrl));
    const stopCancelled = service.onCaptureCancelled(() => seen.push("cancelled"));
    await Promise.resolve();
    await channel.emit("capture-finished", { dataUrl: IMAGE });
    await channel.emit("capture-finished", { dataUrl: 7 });
    await channel.emit("capture-cancelled", {});
    stopFinished();
    stopCancelled();
    await channel.emit("capture-finished", { dataUrl: CROPPED });
    await channel.emit("capture-cancelled", {});
    expect(seen).toEqual([IMAGE, "cancelled"]);
  });

  it("an unsubscribe before the subscription completes still takes effect", async () => {
    const { channel, service } = overlay();
    const seen: string[] = [];
    service.onCaptureFinished((dataUrl) => seen.push(dataUrl))();
    await Promise.resolve();
    await channel.emit("capture-finished", { dataUrl: IMAGE });
    expect(seen).toEqual([]);
  });
});
