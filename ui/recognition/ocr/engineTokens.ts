import type { EnginePage } from "./ocrEngine";
import type { OcrRecognition, OcrToken } from "./ocrToken";

/** Every word of the block output that has a text and a box, in engine order, with the page text. */
export function recognitionFromPage(page: EnginePage): OcrRecognition {
  const tokens: OcrToken[] = [];
  for (const block of page.blocks ?? []) {
    for (const paragraph of block.paragraphs ?? []) {
      for (const line of paragraph.lines ?? []) {
        for (const word of line.words ?? []) {
          if (typeof word.text === "string" && word.text !== "" && word.bbox != null) {
            const { x0, y0, x1, y1 } = word.bbox;
            tokens.push({ text: word.text, bbox: { x0, y0, x1, y1 } });
          }
        }
      }
    }
  }
  return { text: page.text ?? "", tokens };
}
