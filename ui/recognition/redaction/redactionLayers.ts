import type { AnnotationLayer, LayerOptions, LayerType } from "../../editor/model/annotationLayer";
import type { Bounds } from "../../editor/model/bounds";
import type { RedactionMode } from "../../settings/settingsModel";
import type { Result } from "../../services/result";

/** The layer operations placement needs: make one layer, add it on top of a list. */
export interface RedactionLayerMaker {
  createLayer(type: LayerType, bounds: Bounds, options?: LayerOptions): Result<AnnotationLayer>;
  addLayer(layers: readonly AnnotationLayer[], layer: AnnotationLayer): Result<readonly AnnotationLayer[]>;
}

const BLACKOUT_FILL = "#000000";

/** A redaction layer of the style's type with the given name; blackout boxes are filled black. */
export function createRedactionLayer(maker: RedactionLayerMaker, style: RedactionMode, bounds: Bounds, name: string): Result<AnnotationLayer> {
  return maker.createLayer(style, bounds, style === "blackout" ? { name, fill: BLACKOUT_FILL } : { name });
}
