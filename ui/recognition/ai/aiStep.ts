/** The scan's AI step: whether to ask a model, and its phrases added to the matches found locally. */

import type { MessageRecord } from "../../services/result";
import { isLoopbackAiUrl } from "../../settings/aiUrls";
import { DEFAULT_OLLAMA_URL, type AppSettings } from "../../settings/settingsModel";
import type { SensitiveMatch } from "../detection/types";
import { phrasesToMatches } from "./phraseMatches";
import type { AiRedactionClient, AiStepResult } from "./aiTypes";

export type AiSettings = Pick<
  AppSettings,
  | "enableAi"
  | "localOnlyMode"
  | "aiProvider"
  | "aiApiKey"
  | "aiApiUrl"
  | "aiModel"
  | "autoHideName"
  | "autoHideAddress"
  | "autoHideCreditCard"
  | "autoHideSecrets"
  | "autoHidePersonalId"
  | "customAiRules"
>;

export const LOCAL_ONLY_REFUSAL = "Cloud AI is unavailable in local-only mode";
export const AI_STEP_CANCELLED = "AI request cancelled";

/** Local-only mode admits only an Ollama server on this machine. */
export function aiAllowedInLocalOnlyMode(settings: Pick<AiSettings, "aiProvider" | "aiApiUrl">): boolean {
  const address = settings.aiApiUrl.trim() || DEFAULT_OLLAMA_URL;
  return settings.aiProvider === "ollama" && isLoopbackAiUrl(address);
}

function hasCriteria(settings: AiSettings): boolean {
  const { autoHideName, autoHideAddress, autoHideCreditCard, autoHideSecrets, autoHidePersonalId } = settings;
  return (
    autoHideName || autoHideAddress || autoHideCreditCard || autoHideSecrets || autoHidePersonalId || settings.customAiRules.trim() !== ""
  );
}

/** Whether the scan will ask the model at all. */
export function shouldRunAi(settings: AiSettings): boolean {
  if (!settings.enableAi) return false;
  if (settings.localOnlyMode && !aiAllowedInLocalOnlyMode(settings)) return false;
  if (!hasCriteria(settings)) return false;
  return settings.aiProvider === "ollama" || settings.aiApiKey.trim() !== "";
}

const withError = (matches: readonly SensitiveMatch[], aiError: MessageRecord): AiStepResult => ({
  matches: [...matches],
  aiError,
});

/** Asks the model for phrases in `text` and returns the existing matches followed by the new ones. */
export async function runAiStep(
  text: string,
  settings: AiSettings,
  existing: readonly SensitiveMatch[],
  client: AiRedactionClient,
  signal?: AbortSignal,
): Promise<AiStepResult> {
  if (!settings.enableAi || text.trim() === "") return { matches: [...existing] };
  if (settings.localOnlyMode && !aiAllowedInLocalOnlyMode(settings)) return withError(existing, { key: LOCAL_ONLY_REFUSAL });
  if (!shouldRunAi(settings)) return { matches: [...existing] };
  if (signal?.aborted === true) return withError(existing, { key: AI_STEP_CANCELLED });
  const result = await client.redactTextWithAi({
    text,
    autoHideName: settings.autoHideName,
    autoHideAddress: settings.autoHideAddress,
    autoHideCreditCard: settings.autoHideCreditCard,
    autoHideSecrets: settings.autoHideSecrets,
    autoHidePersonalId: settings.autoHidePersonalId,
    customRules: settings.customAiRules,
    provider: settings.aiProvider,
    apiKey: settings.aiApiKey,
    apiUrl: settings.aiApiUrl,
    model: settings.aiModel,
    ...(signal === undefined ? {} : { signal }),
  });
  if (!result.ok) return withError(existing, result.error);
  return { matches: [...existing, ...phrasesToMatches(result.data.redact, text, existing, settings)] };
}
