import type { FrameStyle } from "../model/frameStyle";

/**
 * The watermark as the view previews it: in the content box's lower right corner, the image
 * (at most 28 high and 96 wide) and then the text. It takes no pointer input. The export draws
 * its own watermark in output pixels.
 */
export function WatermarkPreview({ style }: { style: FrameStyle }) {
  if (!style.showWatermark) return null;
  const image = style.watermarkImageDataUrl;
  const text = style.watermarkText;
  if (image === null && text === "") return null;
  return (
    <div className="qf-watermark-preview">
      {image !== null ? <img className="qf-watermark-image" src={image} alt="" draggable={false} /> : null}
      {text !== "" ? <span className="qf-watermark-text">{text}</span> : null}
    </div>
  );
}
