// Test entry run inside the app's web view (see support/pageScript.ts): it gives the export
// tests the real export service and image fixtures drawn by the engine itself.
import { exportService, type ComposeRequest } from "../../ui/editor/render/exportService";
import { patternPixel } from "./pattern";

function canvasOf(width: number, height: number): CanvasRenderingContext2D {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (context === null) throw new Error("no 2D context");
  return context;
}

/** A PNG data URL of the test pattern, every pixel opaque and known to the test. */
function patternDataUrl(width: number, height: number): string {
  const context = canvasOf(width, height);
  const image = context.createImageData(width, height);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) image.data.set(patternPixel(x, y), (y * width + x) * 4);
  }
  context.putImageData(image, 0, 0);
  return context.canvas.toDataURL("image/png");
}

function solidDataUrl(width: number, height: number, colour: string): string {
  const context = canvasOf(width, height);
  context.fillStyle = colour;
  context.fillRect(0, 0, width, height);
  return context.canvas.toDataURL("image/png");
}

Object.assign(window, {
  quillframeRenderHarness: {
    compose: (request: ComposeRequest) => exportService.composePngDataUrl(request),
    patternDataUrl,
    solidDataUrl,
  },
});
