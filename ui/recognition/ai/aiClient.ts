/** The AI redaction client: one request to the chosen provider, its answer read as phrases. */

import { fail, type Result } from "../../services/result";
import { parseAiAnswer } from "./aiAnswer";
import { buildRedactionPrompt } from "./aiPrompt";
import { answerOf, buildAiRequest, defaultModelFor, requestFormFor, type AiRequestForm } from "./aiRequestForms";
import type { AiFetch, AiFetchReply, AiRedaction, AiRedactionClient, AiRedactionRequest } from "./aiTypes";

export const AI_REQUEST_TIMEOUT_MS = 25000;
export const AI_CANCELLED = "errors.ai_request_cancelled";
export const AI_TIMED_OUT = "errors.ai.requestTimedOut";

export interface AiClientOptions {
  /** How long a request may take; the product's limit unless a test asks for less. */
  readonly timeoutMs?: number;
}

async function bodyText(reply: AiFetchReply): Promise<string> {
  try {
    return await reply.text();
  } catch {
    return "";
  }
}

async function readAnswer(form: AiRequestForm, reply: AiFetchReply): Promise<Result<AiRedaction>> {
  if (!reply.ok) {
    const body = await bodyText(reply);
    return fail(`AI provider error (${reply.status}): ${body || reply.statusText}`);
  }
  return parseAiAnswer(answerOf(form, await reply.json()));
}

/** Cancels `controller` when `signal` fires; returns the undo. */
function follow(signal: AbortSignal | undefined, controller: AbortController): () => void {
  if (signal === undefined) return () => undefined;
  const abort = () => controller.abort();
  signal.addEventListener("abort", abort, { once: true });
  return () => signal.removeEventListener("abort", abort);
}

function failureOf(error: unknown, callerSignal: AbortSignal | undefined, controller: AbortController, seconds: number) {
  if (callerSignal?.aborted === true) return fail(AI_CANCELLED);
  if (controller.signal.aborted) return fail(AI_TIMED_OUT, { seconds });
  const message = error instanceof Error ? error.message : "";
  return fail(message === "" ? "Failed to connect to AI provider" : message);
}

async function send(fetchFn: AiFetch, request: AiRedactionRequest, timeoutMs: number): Promise<Result<AiRedaction>> {
  const provider = request.provider.trim() || "chatgpt";
  const apiKey = request.apiKey.trim();
  const model = request.model.trim() || defaultModelFor(provider);
  if (provider !== "ollama" && apiKey === "") return fail(`API key is required for provider: ${provider}`);
  const prompt = buildRedactionPrompt(request);
  if (request.signal?.aborted === true) return fail(AI_CANCELLED);
  const form = requestFormFor(provider, model);
  if (form === undefined) return fail(`Unsupported AI provider: ${provider}`);
  const http = buildAiRequest(form, { provider, apiKey, apiUrl: request.apiUrl.trim(), model, prompt, text: request.text });
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  const unfollow = follow(request.signal, controller);
  try {
    const reply = await fetchFn({ ...http, signal: controller.signal });
    return await readAnswer(form, reply);
  } catch (error) {
    return failureOf(error, request.signal, controller, Math.ceil(timeoutMs / 1000));
  } finally {
    clearTimeout(timer);
    unfollow();
  }
}

export function createAiRedactionClient(fetchFn: AiFetch, options: AiClientOptions = {}): AiRedactionClient {
  const timeoutMs = options.timeoutMs ?? AI_REQUEST_TIMEOUT_MS;
  return {
    redactTextWithAi: async (request) => {
      if (request.text.trim() === "") return { ok: true, data: { redact: [] } };
      return send(fetchFn, request, timeoutMs);
    },
  };
}
