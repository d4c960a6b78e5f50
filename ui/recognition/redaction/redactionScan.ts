import type { AnnotationLayer } from "../../editor/model/annotationLayer";
import { fail, ok, type MessageRecord, type Result } from "../../services/result";
import type { AppSettings, RedactionMode } from "../../settings/settingsModel";
import { deduplicateMatches } from "../detection/deduplicate";
import { detectFromTokens } from "../detection/detectFromTokens";
import { detectSensitiveText } from "../detection/detectSensitiveText";
import type { DetectionSwitches, SensitiveMatch } from "../detection/types";
import { OCR_CANCELLED } from "../ocr/ocrService";
import type { OcrRecognition, OcrToken } from "../ocr/ocrToken";
import type { AiRedactionStep } from "./aiStep";
import { placeMatchesOnLayers } from "./placeMatches";
import type { RedactionLayerMaker } from "./redactionLayers";

export type Recognize = (image: string, language?: string, signal?: AbortSignal, options?: { readonly localOnly?: boolean }) => Promise<Result<OcrRecognition>>;

/** What a scan works with: the recognition, the layer operations, and the AI step when AI is wired in. */
export interface RedactionScanDeps {
  readonly recognize: Recognize;
  readonly maker: RedactionLayerMaker;
  readonly ai?: AiRedactionStep | null;
}

export interface SensitiveDetection {
  readonly matches: readonly SensitiveMatch[];
  readonly tokens: readonly OcrToken[];
  readonly text: string;
  readonly aiError?: MessageRecord;
}

export interface ImageRedaction {
  readonly layers: readonly AnnotationLayer[];
  readonly matches: readonly SensitiveMatch[];
  readonly aiError?: MessageRecord;
}

const AI_CANCELLED = "AI request cancelled";

const isAborted = (signal: AbortSignal | undefined): boolean => signal?.aborted === true;

function switchesOf(settings: AppSettings | null): DetectionSwitches | undefined {
  if (settings === null) return undefined;
  const { autoHideEmail, autoHidePhone, autoHideCreditCard, autoHideSecrets, autoHidePersonalId } = settings;
  return { autoHideEmail, autoHidePhone, autoHideCreditCard, autoHideSecrets, autoHidePersonalId };
}

/**
 * Recognises the image and finds its sensitive values: the pattern pass over the engine's text,
 * the word pass over its tokens, then, with settings and an AI step, the model's phrases.
 */
export async function detectSensitiveFromImage(
  deps: Pick<RedactionScanDeps, "recognize" | "ai">,
  image: string,
  settings: AppSettings | null,
  language?: string,
  signal?: AbortSignal,
): Promise<Result<SensitiveDetection>> {
  const recognised = await deps.recognize(image, language, signal, { localOnly: settings?.localOnlyMode === true });
  if (!recognised.ok) return recognised;
  if (isAborted(signal)) return fail(OCR_CANCELLED);
  const { text, tokens } = recognised.data;
  const switches = switchesOf(settings);
  const fromText = detectSensitiveText(text, switches);
  const found = deduplicateMatches([...(fromText.ok ? fromText.data : []), ...detectFromTokens(tokens, switches)]);
  const ai = deps.ai ?? null;
  if (settings === null || ai === null) return ok({ matches: found, tokens, text });
  const step = await ai.run(text, settings, found, signal);
  const aiKey = step.aiError?.key;
  if (isAborted(signal) || aiKey === OCR_CANCELLED || aiKey === AI_CANCELLED) return fail(OCR_CANCELLED);
  return ok({ matches: step.matches, tokens, text, ...(step.aiError === undefined ? {} : { aiError: step.aiError }) });
}

/** Finds the image's sensitive values and covers them with redaction layers of the style on top of the given layers. */
export async function redactImageText(
  deps: RedactionScanDeps,
  layers: readonly AnnotationLayer[],
  image: string,
  style: RedactionMode,
  settings: AppSettings | null,
  language?: string,
  signal?: AbortSignal,
): Promise<Result<ImageRedaction>> {
  const detected = await detectSensitiveFromImage(deps, image, settings, language, signal);
  if (!detected.ok) return detected;
  if (isAborted(signal)) return fail(OCR_CANCELLED);
  const placed = placeMatchesOnLayers(layers, detected.data.matches, detected.data.tokens, style, deps.maker);
  if (!placed.ok) return placed;
  const { matches, aiError } = detected.data;
  return ok({ layers: placed.data, matches, ...(aiError === undefined ? {} : { aiError }) });
}
