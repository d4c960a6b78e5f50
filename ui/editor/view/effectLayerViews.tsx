import type { AnnotationLayer } from "../model/annotationLayer";
import { CORNER_RADIUS } from "../render/layerAppearance";
import { viewNoiseSize } from "../render/noise";
import { roundedRectPath } from "../render/pathData";
import { noisePicture } from "./noisePictures";
import { SCREENSHOT_DEF_ID, blurClipId, blurFilterId } from "./svgIds";
import type { Size } from "./viewLayout";

export const VIEW_BLUR_DEVIATION = 8;
// Beyond four deviations a Gaussian's weight is negligible, so the filter only has to read the
// screenshot that far around the layer.
const BLUR_READ_MARGIN = 4 * VIEW_BLUR_DEVIATION;
const BLUR_TINT = "rgba(255, 255, 255, 0.04)";
const BLUR_OUTLINE = { selected: "#7c5cfc", idle: "rgba(124, 92, 252, 0.5)" } as const;

/** The screenshot under the layer, blurred, cut to the layer's rounded rectangle, with its outline. */
export function BlurLayerView({ layer, selected, image }: { layer: AnnotationLayer; selected: boolean; image: Size }) {
  const { x, y, width, height } = layer.bounds;
  const outline = roundedRectPath(x, y, width, height, CORNER_RADIUS.blur);
  const left = Math.max(0, x - BLUR_READ_MARGIN);
  const top = Math.max(0, y - BLUR_READ_MARGIN);
  const right = Math.min(image.width, x + width + BLUR_READ_MARGIN);
  const bottom = Math.min(image.height, y + height + BLUR_READ_MARGIN);
  return (
    <g>
      <defs>
        <filter
          id={blurFilterId(layer.id)}
          filterUnits="userSpaceOnUse"
          x={left}
          y={top}
          width={Math.max(0, right - left)}
          height={Math.max(0, bottom - top)}
        >
          <feGaussianBlur stdDeviation={VIEW_BLUR_DEVIATION} edgeMode="none" />
        </filter>
        <clipPath id={blurClipId(layer.id)}>
          <path d={outline} />
        </clipPath>
      </defs>
      <use href={`#${SCREENSHOT_DEF_ID}`} filter={`url(#${blurFilterId(layer.id)})`} clipPath={`url(#${blurClipId(layer.id)})`} />
      <path
        d={outline}
        fill={BLUR_TINT}
        stroke={selected ? BLUR_OUTLINE.selected : BLUR_OUTLINE.idle}
        strokeWidth={1}
        strokeDasharray="4 2"
      />
    </g>
  );
}

/** The layer's noise picture stretched over its bounds. */
export function NoiseLayerView({ layer }: { layer: AnnotationLayer }) {
  const { x, y, width, height } = layer.bounds;
  const size = viewNoiseSize(width, height);
  const picture = noisePicture(layer.id, size.width, size.height);
  if (picture === null) return null;
  return <image href={picture} x={x} y={y} width={width} height={height} preserveAspectRatio="none" />;
}
