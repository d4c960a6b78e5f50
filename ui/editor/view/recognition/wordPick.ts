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

const REDACTION_TOOLS: readonly string[] = ["blur", "blackout", "noise"];

/** Whether a finished pick redacts the words rather than copying them. */
export const picksToRedact = (state: EditorStore): boolean => REDACTION_TOOLS.includes(state.activeTool);

/** The recognised words shown as a hit layer: with a result that has words and the select tool or a redaction style. */
export function shownWords(state: EditorStore): readonly OcrToken[] {
  if ((state.activeTool !== "select" && !picksToRedact(state)) || state.ocrResult === null) return NO_WORDS;
  return state.ocrResult.tokens;
}

/**
 * Starts picking words where a press lands on a word, or on open image with no annotation
 * under it; a press on an annotation is left to the select tool. With a redaction style, a press
 * beside every word draws a redaction box by hand instead.
 */
export function beginWordPick(state: EditorStore, point: ImagePoint, measure: MeasureText, slop: number): WordPick | null {
  const words = shownWords(state);
  if (words.length === 0) return null;
  const onWord = hitTestToken(words, point.x, point.y) !== null;
  if (!onWord && (picksToRedact(state) || hitTestLayers(state.layers, point, measure, slop) !== null)) return null;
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

/** The words a finished pick selected: the clicked word, or those in the dragged rectangle. */
export function pickedWords(words: readonly OcrToken[], pick: WordPick): OcrToken[] {
  if (!isClick(pick)) return tokensInRect(words, pickRect(pick));
  const hit = hitTestToken(words, pick.start.x, pick.start.y);
  return hit === null ? [] : [hit];
}

/** Copies, or with a redaction style redacts, what the pick selected, unless the image has changed since the press. */
export function finishWordPick(state: EditorStore, pick: WordPick): void {
  if (state.loadCounter !== pick.loadCounter) return;
  if (picksToRedact(state)) {
    const words = pickedWords(shownWords(state), pick);
    if (words.length > 0) state.redactOcrTokens(words);
    return;
  }
  const text = pickedText(shownWords(state), pick);
  if (text !== null) void state.copyOcrSelection(text);
}
