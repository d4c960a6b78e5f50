/** How each provider is asked: the address, headers and JSON body of the request, and where the answer sits in the reply. */

import { findAiProvider, type AiProviderInfo } from "../../settings/aiProviders";
import { DEFAULT_OLLAMA_URL } from "../../settings/settingsModel";

export type AiRequestForm = "chatCompletions" | "messages" | "generateContent" | "localChat";

/** The product's website, sent to OpenRouter as the referring site. */
export const PRODUCT_WEBSITE = "https://quillframe.app";
export const MESSAGES_MAX_TOKENS = 1024;
const ANTHROPIC_VERSION = "2023-06-01";
const UNKNOWN_PROVIDER_MODEL = "gpt-4o-mini";

export interface AiCall {
  readonly provider: string;
  readonly apiKey: string;
  /** The user's address, trimmed; empty for the provider's default. */
  readonly apiUrl: string;
  readonly model: string;
  readonly prompt: string;
  readonly text: string;
}

export interface AiHttpRequest {
  readonly url: string;
  readonly headers: Record<string, string>;
  readonly body: string;
}

export function defaultModelFor(provider: string): string {
  return findAiProvider(provider)?.defaultModel ?? UNKNOWN_PROVIDER_MODEL;
}

function usesMessagesForm(model: string): boolean {
  const name = model.trim().toLowerCase();
  return name.startsWith("claude-") || name.startsWith("qwen3");
}

/** The form a provider and model are asked in; nothing for a provider this version does not know. */
export function requestFormFor(provider: string, model: string): AiRequestForm | undefined {
  switch (provider) {
    case "chatgpt":
    case "grok":
    case "openrouter":
      return "chatCompletions";
    case "claude":
      return "messages";
    case "gemini":
      return "generateContent";
    case "ollama":
      return "localChat";
    case "opencodeZen":
    case "opencodeGo":
      return usesMessagesForm(model) ? "messages" : "chatCompletions";
    default:
      return undefined;
  }
}

const json = (value: unknown): string => JSON.stringify(value);
const withoutTrailingSlashes = (url: string): string => url.replace(/\/+$/, "");

function chatMessages(call: AiCall) {
  return [
    { role: "system", content: call.prompt },
    { role: "user", content: call.text },
  ];
}

function chatCompletions(call: AiCall, info: AiProviderInfo | undefined): AiHttpRequest {
  const headers: Record<string, string> = { "Content-Type": "application/json", Authorization: `Bearer ${call.apiKey}` };
  if (call.provider === "openrouter") {
    headers["HTTP-Referer"] = PRODUCT_WEBSITE;
    headers["X-Title"] = "Quillframe";
  }
  const body = { model: call.model, messages: chatMessages(call), response_format: { type: "json_object" } };
  return { url: call.apiUrl || (info?.defaultEndpoint ?? ""), headers, body: json(body) };
}

function messages(call: AiCall, info: AiProviderInfo | undefined): AiHttpRequest {
  const headers: Record<string, string> = {
    "Content-Type": "application/json",
    "anthropic-version": ANTHROPIC_VERSION,
    "anthropic-dangerous-direct-browser-access": "true",
  };
  if (call.provider === "claude") headers["x-api-key"] = call.apiKey;
  else headers.Authorization = `Bearer ${call.apiKey}`;
  const body = {
    model: call.model,
    max_tokens: MESSAGES_MAX_TOKENS,
    system: call.prompt,
    messages: [{ role: "user", content: call.text }],
  };
  const fallback = info?.messagesEndpoint ?? info?.defaultEndpoint ?? "";
  return { url: call.apiUrl || fallback, headers, body: json(body) };
}

function generateContent(call: AiCall, info: AiProviderInfo | undefined): AiHttpRequest {
  const base = withoutTrailingSlashes(call.apiUrl || (info?.defaultEndpoint ?? ""));
  const url = `${base}/models/${call.model}:generateContent?key=${encodeURIComponent(call.apiKey)}`;
  const body = {
    contents: [{ role: "user", parts: [{ text: `${call.prompt}\n\nText to analyze:\n${call.text}` }] }],
    generationConfig: { responseMimeType: "application/json" },
  };
  return { url, headers: { "Content-Type": "application/json" }, body: json(body) };
}

function localChat(call: AiCall): AiHttpRequest {
  const url = `${withoutTrailingSlashes(call.apiUrl || DEFAULT_OLLAMA_URL)}/api/chat`;
  const body = { model: call.model, messages: chatMessages(call), format: "json", stream: false };
  return { url, headers: { "Content-Type": "application/json" }, body: json(body) };
}

export function buildAiRequest(form: AiRequestForm, call: AiCall): AiHttpRequest {
  const info = findAiProvider(call.provider);
  switch (form) {
    case "chatCompletions":
      return chatCompletions(call, info);
    case "messages":
      return messages(call, info);
    case "generateContent":
      return generateContent(call, info);
    case "localChat":
      return localChat(call);
  }
}

function member(value: unknown, key: string | number): unknown {
  if (typeof value !== "object" || value === null) return undefined;
  return (value as Record<string | number, unknown>)[key];
}

function at(value: unknown, path: readonly (string | number)[]): unknown {
  return path.reduce<unknown>(member, value);
}

const ANSWER_PATHS: Readonly<Record<AiRequestForm, readonly (string | number)[]>> = {
  chatCompletions: ["choices", 0, "message", "content"],
  messages: ["content", 0, "text"],
  generateContent: ["candidates", 0, "content", "parts", 0, "text"],
  localChat: ["message", "content"],
};

/** The model's answer in a provider's JSON reply; empty text when the field is absent. */
export function answerOf(form: AiRequestForm, reply: unknown): unknown {
  return at(reply, ANSWER_PATHS[form]) ?? "";
}
