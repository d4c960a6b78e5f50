import type { MessageRecord } from "../../services/result";
import type { AppSettings } from "../../settings/settingsModel";
import type { SensitiveMatch } from "../detection/types";

/** What the AI step gives back: the existing matches followed by its own, and its failure, if any. */
export interface AiStepResult {
  readonly matches: readonly SensitiveMatch[];
  readonly aiError?: MessageRecord;
}

/**
 * The AI-assisted part of a redaction scan: it reads the recognised text and adds the phrases a
 * language model marks as sensitive. A failure of the model never fails the scan: it comes back
 * as `aiError` beside the matches it was given.
 */
export interface AiRedactionStep {
  /** Whether a scan with these settings will ask the model at all. */
  shouldRunAi(settings: AppSettings): boolean;
  run(text: string, settings: AppSettings, existing: readonly SensitiveMatch[], signal?: AbortSignal): Promise<AiStepResult>;
}
