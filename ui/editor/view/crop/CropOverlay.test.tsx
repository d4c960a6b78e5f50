// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { vi } from "vitest";
import { ok } from "../../../services/result";
import { createTestKit, fakeImage, type TestKit } from "../../store/editorStoreTestKit";
import { CropOverlay } from "./CropOverlay";
import { ZoomControls } from "./ZoomControls";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// jsdom has no pointer capture; the overlay only needs it to keep a drag's moves with the box.
const captured = new Set<number>();
Object.assign(HTMLElement.prototype, {
  setPointerCapture: (id: number) => captured.add(id),
  hasPointerCapture: (id: number) => captured.has(id),
  releasePointerCapture: (id: number) => captured.delete(id),
});

let root: Root;
let container: HTMLElement;

const IMAGE = { width: 1000, height: 500 };
// The content box shows the image at half size, offset by the frame's padding.
const CONTENT = { x: 24, y: 24, width: 500, height: 250 };
const SCALES = { x: 0.5, y: 0.5 };

async function renderCrop(): Promise<TestKit> {
  const kit = createTestKit({ cropImage: async (_url, bounds) => ok(fakeImage(Math.floor(bounds.width), Math.floor(bounds.height))) });
  await kit.store.getState().loadImageDataUrl(fakeImage(IMAGE.width, IMAGE.height));
  kit.store.getState().beginCrop();
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  act(() => root.render(<CropOverlay store={kit.store} image={IMAGE} content={CONTENT} contentRadius={4} scales={SCALES} />));
  return kit;
}

const element = (selector: string) => container.querySelector<HTMLElement>(selector) as HTMLElement;
const boxStyle = () => {
  const { left, top, width, height } = element(".qf-crop-box").style;
  return [left, top, width, height];
};

function pointer(target: HTMLElement, type: string, clientX: number, clientY: number): void {
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, clientX, clientY, button: 0 });
  Object.defineProperty(event, "pointerId", { value: 7 });
  act(() => void target.dispatchEvent(event));
}

function pressKey(target: EventTarget, key: string): boolean {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
  act(() => void target.dispatchEvent(event));
  return event.defaultPrevented;
}

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("CropOverlay", () => {
  it("covers the content box and shows the box on screen at the view's scale, with eight handles", async () => {
    await renderCrop();
    const { left, top, width, height } = element(".qf-crop-overlay").style;
    expect([left, top, width, height]).toEqual(["24px", "24px", "500px", "250px"]);
    expect(boxStyle()).toEqual(["50px", "25px", "400px", "200px"]);
    expect(element(".qf-crop-box").style.cursor).toBe("move");
    const handles = [...container.querySelectorAll<HTMLElement>(".qf-crop-handle")];
    expect(handles.map((handle) => [handle.dataset.handle, handle.style.left, handle.style.top, handle.style.cursor])).toEqual([
      ["nw", "0%", "0%", "nw-resize"],
      ["n", "50%", "0%", "n-resize"],
      ["ne", "100%", "0%", "ne-resize"],
      ["e", "100%", "50%", "e-resize"],
      ["se", "100%", "100%", "se-resize"],
      ["s", "50%", "100%", "s-resize"],
      ["sw", "0%", "100%", "sw-resize"],
      ["w", "0%", "50%", "w-resize"],
    ]);
    const strips = [...container.querySelectorAll<HTMLElement>(".qf-crop-dim-strip")].map((strip) => strip.style.height);
    expect(strips).toEqual(["25px", "25px", "200px", "200px"]);
  });

  it("drags a handle in screen pixels turned into image pixels, clamped at the image edge", async () => {
    const kit = await renderCrop();
    const east = element('[data-handle="e"]');
    pointer(east, "pointerdown", 474, 150);
    pointer(east, "pointermove", 484, 150);
    expect(kit.store.getState().cropSession?.bounds).toEqual({ x: 100, y: 50, width: 820, height: 400 });
    pointer(east, "pointermove", 700, 150);
    expect(kit.store.getState().cropSession?.bounds).toEqual({ x: 100, y: 50, width: 900, height: 400 });
    expect(boxStyle()).toEqual(["50px", "25px", "450px", "200px"]);
    pointer(east, "pointerup", 700, 150);
    pointer(east, "pointermove", 300, 150);
    expect(kit.store.getState().cropSession?.bounds.width).toBe(900);

    const box = element(".qf-crop-box");
    pointer(box, "pointerdown", 200, 100);
    pointer(box, "pointermove", 100, 60);
    expect(kit.store.getState().cropSession?.bounds).toEqual({ x: 0, y: 0, width: 900, height: 400 });
    pointer(box, "pointerup", 100, 60);
  });

  it("Apply crops and closes; Cancel closes", async () => {
    const kit = await renderCrop();
    const [apply, cancel] = [...container.querySelectorAll("button")];
    expect([apply?.textContent, cancel?.textContent]).toEqual(["Apply crop", "Cancel"]);
    await act(async () => apply?.click());
    expect(kit.store.getState()).toMatchObject({ imageDataUrl: fakeImage(800, 400), cropSession: null, statusMessage: { key: "status.crop_applied" } });

    act(() => kit.store.getState().beginCrop());
    act(() => (container.querySelectorAll("button")[1] as HTMLButtonElement).click());
    expect(kit.store.getState()).toMatchObject({ cropSession: null, activeTool: "select", imageDataUrl: fakeImage(800, 400) });
  });

  it("Enter applies and Escape cancels, but not from a text field or on the crop's own buttons", async () => {
    const kit = await renderCrop();
    const applyCrop = vi.fn(async () => undefined);
    kit.store.setState({ applyCrop });
    const field = document.createElement("textarea");
    document.body.appendChild(field);
    expect(pressKey(field, "Enter")).toBe(false);
    expect(pressKey(field, "Escape")).toBe(false);
    field.remove();
    expect(pressKey(container.querySelectorAll("button")[1] as HTMLButtonElement, "Enter")).toBe(false);
    expect(applyCrop).not.toHaveBeenCalled();
    expect(kit.store.getState().cropSession).not.toBeNull();

    // The toolbar's Crop button keeps the focus after opening the crop: Enter there applies.
    const toolbarButton = document.createElement("button");
    document.body.appendChild(toolbarButton);
    expect(pressKey(toolbarButton, "Enter")).toBe(true);
    toolbarButton.remove();
    expect(applyCrop).toHaveBeenCalledTimes(1);
    expect(pressKey(document.body, "Enter")).toBe(true);
    expect(applyCrop).toHaveBeenCalledTimes(2);
    expect(pressKey(document.body, "Escape")).toBe(true);
    expect(kit.store.getState()).toMatchObject({ cropSession: null, activeTool: "select" });
  });
});

describe("ZoomControls", () => {
  it("shows only with an image: out, the percentage that resets, in", async () => {
    const kit = createTestKit();
    container = document.createElement("div");
    document.body.appendChild(container);
    root = createRoot(container);
    act(() => root.render(<ZoomControls store={kit.store} />));
    expect(container.childElementCount).toBe(0);
    await act(() => kit.store.getState().loadImageDataUrl(fakeImage(10, 10)));
    const buttons = [...container.querySelectorAll("button")];
    expect(buttons.map((button) => [button.textContent, button.title, button.getAttribute("aria-label")])).toEqual([
      ["−", "Zoom out", "Zoom out"],
      ["100%", "Reset to 100%", "Reset zoom to 100%"],
      ["+", "Zoom in", "Zoom in"],
    ]);
    const [zoomOut, reset, zoomIn] = buttons as HTMLButtonElement[];
    act(() => zoomIn?.click());
    act(() => zoomIn?.click());
    expect(reset?.textContent).toBe("120%");
    act(() => reset?.click());
    act(() => zoomOut?.click());
    expect(reset?.textContent).toBe("90%");
    expect(kit.store.getState().viewZoom).toBeCloseTo(0.9);
  });
});
