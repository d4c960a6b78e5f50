import { memo } from "react";
import type { Bounds } from "../../model/bounds";
import type { OcrToken } from "../../../recognition/ocr/ocrToken";
import { tokenBounds } from "../../../recognition/ocr/tokenGeometry";

/** The recognised words as boxes over the image, and the rectangle being dragged to pick words. */
export const WordLayer = memo(function WordLayer({ words, pick }: { words: readonly OcrToken[]; pick: Bounds | null }) {
  if (words.length === 0) return null;
  return (
    <g className="qf-ocr-words">
      {words.map((word, index) => {
        const box = tokenBounds(word);
        return <rect key={index} className="qf-ocr-word" x={box.x} y={box.y} width={box.width} height={box.height} data-text={word.text} />;
      })}
      {pick !== null ? <rect className="qf-ocr-pick" x={pick.x} y={pick.y} width={pick.width} height={pick.height} /> : null}
    </g>
  );
});
