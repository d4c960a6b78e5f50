/** Reading the phrases out of a model's answer. */

import { fail, ok, type Result } from "../../services/result";
import type { AiRedaction } from "./aiTypes";

const FENCE = "```";
const NOT_A_LIST = "AI response does not contain a valid 'redact' string array";

/** The answer without a surrounding Markdown code fence ("```json" or a bare "```"). */
export function stripCodeFence(answer: string): string {
  let text = answer.trim();
  if (!text.startsWith(FENCE)) return text;
  text = text.slice(FENCE.length);
  if (text.startsWith("json")) text = text.slice("json".length);
  text = text.trimStart();
  if (text.endsWith(FENCE)) text = text.slice(0, -FENCE.length).trimEnd();
  return text;
}

function phrasesOf(list: readonly unknown[]): string[] {
  return list.filter((item): item is string => typeof item === "string").map((item) => item.trim()).filter((item) => item !== "");
}

function listIn(parsed: unknown): readonly unknown[] | undefined {
  if (Array.isArray(parsed)) return parsed;
  if (typeof parsed !== "object" || parsed === null) return undefined;
  const redact = (parsed as { redact?: unknown }).redact;
  return Array.isArray(redact) ? redact : undefined;
}

export function parseAiAnswer(answer: unknown): Result<AiRedaction> {
  if (typeof answer !== "string" || answer.trim() === "") return fail("errors.empty_response_from_ai");
  let parsed: unknown;
  try {
    parsed = JSON.parse(stripCodeFence(answer));
  } catch (error) {
    const message = error instanceof Error ? error.message : "";
    return fail(message === "" ? "Failed to parse AI JSON response" : message);
  }
  const list = listIn(parsed);
  return list === undefined ? fail(NOT_A_LIST) : ok({ redact: phrasesOf(list) });
}
