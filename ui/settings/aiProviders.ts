/** The AI providers as the settings screen offers them: names, default models and endpoints. */

import { AI_PROVIDERS, DEFAULT_OLLAMA_URL, type AiProvider } from "./settingsModel";

export interface AiProviderInfo {
  readonly id: AiProvider;
  readonly name: string;
  readonly defaultModel: string;
  /** The address requests go to when the settings name none. */
  readonly defaultEndpoint: string;
  /** Where the OpenCode gateways take the messages form (Claude and Qwen 3 models). */
  readonly messagesEndpoint?: string;
  readonly needsApiKey: boolean;
}

const OPENCODE_API = "https://opencode.ai";

const PROVIDERS: Readonly<Record<AiProvider, AiProviderInfo>> = {
  chatgpt: {
    id: "chatgpt",
    name: "ChatGPT (OpenAI)",
    defaultModel: "gpt-4o-mini",
    defaultEndpoint: "https://api.openai.com/v1/chat/completions",
    needsApiKey: true,
  },
  claude: {
    id: "claude",
    name: "Claude (Anthropic)",
    defaultModel: "claude-3-5-haiku-20241022",
    defaultEndpoint: "https://api.anthropic.com/v1/messages",
    needsApiKey: true,
  },
  gemini: {
    id: "gemini",
    name: "Google Gemini",
    defaultModel: "gemini-1.5-flash",
    defaultEndpoint: "https://generativelanguage.googleapis.com/v1beta",
    needsApiKey: true,
  },
  grok: {
    id: "grok",
    name: "Grok (xAI)",
    defaultModel: "grok-beta",
    defaultEndpoint: "https://api.x.ai/v1/chat/completions",
    needsApiKey: true,
  },
  openrouter: {
    id: "openrouter",
    name: "OpenRouter",
    defaultModel: "openai/gpt-4o-mini",
    defaultEndpoint: "https://openrouter.ai/api/v1/chat/completions",
    needsApiKey: true,
  },
  ollama: {
    id: "ollama",
    name: "Ollama (Local)",
    defaultModel: "llama3.1",
    defaultEndpoint: `${DEFAULT_OLLAMA_URL}/api/chat`,
    needsApiKey: false,
  },
  opencodeZen: {
    id: "opencodeZen",
    name: "OpenCode Zen",
    defaultModel: "big-pickle",
    defaultEndpoint: `${OPENCODE_API}/zen/v1/chat/completions`,
    messagesEndpoint: `${OPENCODE_API}/zen/v1/messages`,
    needsApiKey: true,
  },
  opencodeGo: {
    id: "opencodeGo",
    name: "OpenCode Go",
    defaultModel: "glm-5.1",
    defaultEndpoint: `${OPENCODE_API}/zen/go/v1/chat/completions`,
    messagesEndpoint: `${OPENCODE_API}/zen/go/v1/messages`,
    needsApiKey: true,
  },
};

export function aiProviderInfo(id: AiProvider): AiProviderInfo {
  return PROVIDERS[id];
}

/** Every provider in the order of `AI_PROVIDERS`. */
export const AI_PROVIDER_INFOS: readonly AiProviderInfo[] = AI_PROVIDERS.map((id) => PROVIDERS[id]);

/** The provider with this id, or nothing for an id this version does not know. */
export function findAiProvider(id: string): AiProviderInfo | undefined {
  return (AI_PROVIDERS as readonly string[]).includes(id) ? PROVIDERS[id as AiProvider] : undefined;
}

export function isOpenCodeProvider(id: AiProvider): boolean {
  return id === "opencodeZen" || id === "opencodeGo";
}
