// Documents for the in-page benches: a screenshot-like picture and a mixed set of annotation layers.
import type { AnnotationLayer } from "../../ui/editor/model/annotationLayer";
import { layerService } from "../../ui/editor/model/layerService";

/** A screenshot-like picture: flat panels, text-like stripes and a photo-like gradient. */
export function screenshotDataUrl(width: number, height: number): string {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (context === null) throw new Error("no canvas");
  const gradient = context.createLinearGradient(0, 0, width, height);
  gradient.addColorStop(0, "#1e3a8a");
  gradient.addColorStop(1, "#f59e0b");
  context.fillStyle = gradient;
  context.fillRect(0, 0, width, height);
  context.fillStyle = "#f8fafc";
  for (let panel = 0; panel < 12; panel += 1) context.fillRect(80 + (panel % 4) * 920, 80 + Math.floor(panel / 4) * 680, 860, 600);
  context.fillStyle = "#334155";
  for (let line = 0; line < 600; line += 1) context.fillRect(100 + (line % 4) * 920, 100 + Math.floor(line / 4) * 14, 200 + ((line * 37) % 600), 6);
  return canvas.toDataURL("image/png");
}

function made(result: ReturnType<typeof layerService.createLayer>): AnnotationLayer {
  if (!result.ok) throw new Error(result.error.key);
  return result.data;
}

/** `count` layers spread over the picture, with `effects` blur and `effects` noise boxes among them. */
export function documentLayers(count: number, effects: number, width: number, height: number): AnnotationLayer[] {
  return Array.from({ length: count }, (_, index) => {
    const at = { x: (index * 373) % (width - 400), y: (index * 211) % (height - 300), width: 360, height: 220 };
    if (index < effects) return made(layerService.createLayer("blur", at, { name: "manual-blur" }));
    if (index < 2 * effects) return made(layerService.createLayer("noise", at, { name: "manual-noise" }));
    const makers = [
      () => layerService.createRectLayer(at, "#ef4444", 4, "transparent"),
      () => layerService.createArrowLayer(at.x, at.y, at.x + 300, at.y + 150, "#ef4444", 4),
      () => layerService.createTextLayer(at, `Note ${index}\nsecond line`, "#111827", 32, "sans-serif", "bold", "normal", "left"),
      () => layerService.createPenLayer(Array.from({ length: 200 }, (_, i) => (i % 2 === 0 ? at.x + i * 2 : at.y + ((i * 13) % 200))), "#22c55e", 5),
      () => layerService.createCalloutLayer(at, "Look here", "#7c5cfc", "#ffffff", { x: at.x + 20, y: at.y + 260 }, 18, "sans-serif", "600"),
      () => layerService.createStepLayer(at.x, at.y, index, "#ef4444", 40),
      () => layerService.createHighlightLayer(at),
      () => layerService.createCircleLayer(at, "#0ea5e9", 4, "transparent"),
    ];
    const maker = makers[index % makers.length] ?? makers[0];
    if (maker === undefined) throw new Error("no layer maker");
    return made(maker());
  });
}

export const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));

export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? NaN;
}

export function percentile(values: readonly number[], share: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))] ?? NaN;
}
