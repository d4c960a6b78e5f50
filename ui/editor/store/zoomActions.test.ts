import { describe, expect, it } from "vitest";
import { createTestKit, fakeImage } from "./editorStoreTestKit";
import { clampZoom, zoomLabel } from "./zoomActions";

describe("clampZoom", () => {
  it.each([
    [1, 1],
    [0.1, 0.25],
    [9, 4],
    [Number.NaN, 1],
    [Number.POSITIVE_INFINITY, 1],
    [Number.NEGATIVE_INFINITY, 1],
  ])("%d becomes %d", (value, clamped) => {
    expect(clampZoom(value)).toBe(clamped);
  });

  it.each([
    [1, "100%"],
    [0.25, "25%"],
    [1.15, "115%"],
    [7, "400%"],
  ])("labels %d as %s", (value, label) => {
    expect(zoomLabel(value)).toBe(label);
  });
});

describe("zoom actions", () => {
  it("zooming in 40 times from 1 stops at 4; zooming out from 0.3 gives 0.25", () => {
    const { store } = createTestKit();
    for (let step = 0; step < 40; step += 1) store.getState().zoomIn();
    expect(store.getState().viewZoom).toBe(4);
    store.setState({ viewZoom: 0.3 });
    store.getState().zoomOut();
    expect(store.getState().viewZoom).toBe(0.25);
  });

  it.each([
    [120, 0.95],
    [-3, 1.05],
    [0, 1],
  ])("a wheel delta of %d zooms from 1 to %d", (delta, zoom) => {
    const { store } = createTestKit();
    store.getState().zoomByScroll(delta);
    expect(store.getState().viewZoom).toBeCloseTo(zoom);
  });

  it("is no undo step, and loading an image resets it", async () => {
    const { store } = createTestKit();
    const history = store.getState().history;
    store.getState().zoomIn();
    expect(store.getState().history).toBe(history);
    await store.getState().loadImageDataUrl(fakeImage(10, 10));
    expect(store.getState().viewZoom).toBe(1);
    store.getState().zoomOut();
    store.getState().zoomReset();
    expect(store.getState().viewZoom).toBe(1);
  });
});
