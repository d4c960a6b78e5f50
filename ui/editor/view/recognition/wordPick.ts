import type { Bounds } from "../../model/bounds";
import { hitTestToken, joinTokenTexts, tokensInRect } from "../../../recognition/ocr/tokenGeometry";
import type { OcrToken } from "../../../recognition/ocr/ocrToken";
import { hitTestLayers, type MeasureText } from "../../render/hitTest";
import type { EditorStore } from "../../store/editorStoreTypes";
import type { ImagePoint } from "../pendingShape";

/** A press and release closer than this, in image pixels, is a click rather than a drag. */
const CLICK_DISTANCE = 3;

export interface WordPick {
  readonly loadCounter: number;
  readonly start: ImagePoint;
  readonly current: ImagePoint;
}

const NO_WORDS: readonly OcrToken[] = [];

/** The recognised words shown as a hit layer: with a result that has words and the select tool. */
export function shownWords(state: EditorStore): readonly OcrToken[] {
  if (state.activeTool !== "select" || state.ocrResult === null) return NO_WORDS;
  return state.ocrResult.tokens;
}

/**
 * Starts picking words where a press lands on a word, or on open image with no annotation
 * under it; a press on an annotation is left to the select tool.
 */
export function beginWordPick(state: EditorStore, point: ImagePoint, measure: MeasureText, slop: number): WordPick | null {
  const words = shownWords(state);
  if (words.length === 0) return null;
  const onWord = hitTestToken(words, point.x, point.y) !== null;
  if (!onWord && hitTestLayers(state.layers, point, measure, slop) !== null) return null;
  return { loadCounter: state.loadCounter, start: point, current: point };
}

export function pickRect(pick: WordPick): Bounds {
  return {
    x: Math.min(pick.start.x, pick.current.x),
    y: Math.min(pick.start.y, pick.current.y),
    width: Math.abs(pick.current.x - pick.start.x),
    height: Math.abs(pick.current.y - pick.start.y),
  };
}

export function isClick(pick: WordPick): boolean {
  return Math.abs(pick.current.x - pick.start.x) <= CLICK_DISTANCE && Math.abs(pick.current.y - pick.start.y) <= CLICK_DISTANCE;
}

/** The text a finished pick copies: the clicked word, or the words in the dragged rectangle; null for a click beside every word. */
export function pickedText(words: readonly OcrToken[], pick: WordPick): string | null {
  if (isClick(pick)) return hitTestToken(words, pick.start.x, pick.start.y)?.text ?? null;
  return joinTokenTexts(tokensInRect(words, pickRect(pick)));
}

/** Copies what the pick selected, unless the image has changed since the press. */
export function finishWordPick(state: EditorStore, pick: WordPick): void {
  if (state.loadCounter !== pick.loadCounter) return;
  const text = pickedText(shownWords(state), pick);
  if (text !== null) void state.copyOcrSelection(text);
}
