import type { AnnotationLayer } from "./annotationLayer";
import { copyBounds } from "./bounds";
import { copyFrameStyle, type FrameStyle } from "./frameStyle";

/** The annotations and frame of a document, as kept with a screenshot-history entry. */
export interface DocumentSnapshot {
  readonly layers: readonly AnnotationLayer[];
  readonly frameStyle: FrameStyle;
}

function copyLayer(layer: AnnotationLayer): AnnotationLayer {
  return {
    ...layer,
    bounds: copyBounds(layer.bounds),
    ...(layer.points === undefined ? {} : { points: [...layer.points] }),
  };
}

/** A deep copy, so the stored entry shares nothing with the live document. */
export function createDocumentSnapshot(layers: readonly AnnotationLayer[], frameStyle: FrameStyle): DocumentSnapshot {
  return { layers: layers.map(copyLayer), frameStyle: copyFrameStyle(frameStyle) };
}
