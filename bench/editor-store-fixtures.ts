import type { AnnotationLayer } from "../ui/editor/model/annotationLayer";
import { createTestKit, fakeImage, type TestKit } from "../ui/editor/store/editorStoreTestKit";

export const LAYER_COUNTS = [10, 100, 1000] as const;

/** A screenshot-sized payload: the store must never serialise it while comparing snapshots. */
export const LARGE_IMAGE = fakeImage(1920, 1080, "A".repeat(1_000_000));

function penPoints(seed: number): number[] {
  return Array.from({ length: 80 }, (_, i) => seed + (i % 2 === 0 ? i * 3 : i * 2));
}

/** A mixed document: rectangles, arrows, texts and 40-sample pen strokes. */
export function makeLayers(kit: TestKit, count: number): AnnotationLayer[] {
  const service = kit.layers;
  return Array.from({ length: count }, (_, i) => {
    const at = { x: (i * 7) % 1800, y: (i * 11) % 1000, width: 60, height: 30 };
    const made = [
      () => service.createRectLayer(at, "#ef4444", 3, "transparent"),
      () => service.createArrowLayer(at.x, at.y, at.x + 80, at.y + 40, "#ef4444", 3),
      () => service.createTextLayer(at, `Note ${i}`, "#111827", 24, "Inter, system-ui, sans-serif", "bold", "normal", "left"),
      () => service.createPenLayer(penPoints(i), "#ef4444", 3),
    ][i % 4]?.();
    if (made === undefined || !made.ok) throw new Error("could not build the document");
    return made.data;
  });
}

/** A store holding an image and `count` layers, with a fresh undo history. */
export function storeWithDocument(count: number): { kit: TestKit; layers: AnnotationLayer[] } {
  const kit = createTestKit();
  const layers = makeLayers(kit, count);
  kit.store.getState().restoreDocument({
    imageDataUrl: LARGE_IMAGE,
    width: 1920,
    height: 1080,
    snapshot: { layers, frameStyle: kit.store.getState().frameStyle },
    historyEntryId: null,
  });
  return { kit, layers };
}

/** One drag of the layer in the middle: ten moves while the pointer is down, one commit on release. */
export function dragOnce(kit: TestKit, id: string, step: number): void {
  const state = kit.store.getState();
  for (let move = 0; move < 10; move += 1) state.moveLayer(id, step, step, { skipHistory: true });
  state.commitCurrentState();
}
