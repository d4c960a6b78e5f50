// Bench entry run inside the app's web view (see e2e/support/pageScript.ts): the export of a
// large document beside a bare draw-and-encode, and the frame times of a growing pen stroke.
import { createRoot } from "react-dom/client";
import { exportService } from "../../ui/editor/render/exportService";
import { decodeImageElement } from "../../ui/editor/render/imageDecoding";
import { editorStore } from "../../ui/editor/store/editorStoreWiring";
import { EditorWorkspace } from "../../ui/editor/view/EditorWorkspace";
import { documentLayers, median, nextFrame, percentile, screenshotDataUrl } from "./benchDocument";

async function bareDrawAndEncode(dataUrl: string, width: number, height: number): Promise<void> {
  const image = await decodeImageElement(dataUrl);
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (image === null || context === null) throw new Error("no image");
  context.drawImage(image, 0, 0, width, height);
  canvas.toDataURL("image/png");
}

/** Median times of the full export and of the bare draw-and-encode, alternating, in ms. */
async function exportBench(rounds: number) {
  const [width, height] = [3840, 2160];
  const imageDataUrl = screenshotDataUrl(width, height);
  const request = {
    imageDataUrl,
    imageNaturalWidth: width,
    imageNaturalHeight: height,
    frameStyle: editorStore.getState().frameStyle,
    layers: documentLayers(50, 5, width, height),
  };
  const composed: number[] = [];
  const bare: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    let start = performance.now();
    const result = await exportService.composePngDataUrl(request);
    if (!result.ok) throw new Error(result.error.key);
    composed.push(performance.now() - start);
    start = performance.now();
    await bareDrawAndEncode(imageDataUrl, width, height);
    bare.push(performance.now() - start);
  }
  return { composedMs: median(composed), bareMs: median(bare) };
}

async function mountCanvas(): Promise<void> {
  const container = document.createElement("div");
  container.style.cssText = "position:fixed;inset:0;display:flex";
  document.body.style.margin = "0";
  document.body.appendChild(container);
  createRoot(container).render(<EditorWorkspace />);
  const width = 3840;
  const height = 2160;
  await editorStore.getState().loadImageDataUrl(screenshotDataUrl(width, height));
  for (const layer of documentLayers(200, 5, width, height)) editorStore.getState().addLayer(layer);
  editorStore.getState().selectLayer(null);
  editorStore.getState().setActiveTool("pen");
  while (document.querySelector(".qf-annotation-overlay") === null) await nextFrame();
  for (let frame = 0; frame < 30; frame += 1) await nextFrame();
}

function pointer(type: string, target: Element, x: number, y: number): void {
  target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, pointerId: 1, button: 0, buttons: 1, isPrimary: true, pointerType: "mouse" }));
}

/**
 * Frame intervals of an idle canvas, then of one pen sample per frame until the stroke holds
 * `samples` points; also the script time per sample (event to committed DOM and layout).
 */
async function penBench(samples: number) {
  await mountCanvas();
  const overlay = document.querySelector(".qf-annotation-overlay");
  if (overlay === null) throw new Error("no overlay");
  const box = overlay.getBoundingClientRect();
  const idle: number[] = [];
  let last = await nextFrame();
  for (let frame = 0; frame < 120; frame += 1) {
    const now = await nextFrame();
    idle.push(now - last);
    last = now;
  }
  const drawing: number[] = [];
  const script: number[] = [];
  pointer("pointerdown", overlay, box.left + 10, box.top + 10);
  last = await nextFrame();
  for (let sample = 1; sample < samples; sample += 1) {
    const x = box.left + 10 + (sample % 400) * (box.width - 20) / 400;
    const y = box.top + 10 + ((sample * 7) % 300) * (box.height - 20) / 300;
    const start = performance.now();
    pointer("pointermove", overlay, x, y);
    overlay.getBoundingClientRect();
    script.push(performance.now() - start);
    const now = await nextFrame();
    drawing.push(now - last);
    last = now;
  }
  pointer("pointerup", overlay, box.left + 10, box.top + 10);
  const stroke = editorStore.getState().layers.at(-1);
  return {
    idleP95: percentile(idle, 0.95),
    drawingP95: percentile(drawing, 0.95),
    drawingMedian: median(drawing),
    scriptP95: percentile(script, 0.95),
    strokeSamples: (stroke?.points?.length ?? 0) / 2,
  };
}

Object.assign(window, { quillframeCanvasBench: { exportBench, penBench } });
