import type { AnnotationLayer } from "./annotationLayer";

const ID_PREFIX = "layer_";
const ID_PATTERN = /^layer_(\d+)$/;

/**
 * Hands out "layer_<n>" ids for one run of the editor page. Documents restored from the
 * screenshot history carry ids from an earlier run, so `reserve` moves the counter past
 * the largest number they use: a new layer then never collides with a restored one.
 */
export interface LayerIdSequence {
  next(): string;
  reserve(layers: readonly AnnotationLayer[]): void;
}

export function createLayerIdSequence(): LayerIdSequence {
  let counter = 0;
  return {
    next() {
      counter += 1;
      return `${ID_PREFIX}${counter}`;
    },
    reserve(layers) {
      for (const layer of layers) {
        const match = ID_PATTERN.exec(layer.id);
        const value = match === null ? NaN : Number(match[1]);
        // Beyond the safe range, +1 would stop producing new numbers; such ids cannot be
        // reached by counting anyway, so they need no reservation.
        if (Number.isSafeInteger(value) && value < Number.MAX_SAFE_INTEGER) counter = Math.max(counter, value);
      }
    },
  };
}
