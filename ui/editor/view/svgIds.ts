// Ids of SVG definitions in the editor canvas; the page shows one canvas, so layer ids are unique.
export const SCREENSHOT_DEF_ID = "qf-canvas-screenshot";
export const blurFilterId = (layerId: string) => `qf-blur-filter-${layerId}`;
export const blurClipId = (layerId: string) => `qf-blur-clip-${layerId}`;
