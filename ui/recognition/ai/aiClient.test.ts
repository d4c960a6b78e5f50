import { afterEach, describe, expect, it, vi } from "vitest";
import type { CoreChannel } from "../../services/coreChannel";
import { fakeInvoke } from "../../services/fakeInvoke";
import { AI_REQUEST_TIMEOUT_MS, createAiRedactionClient } from "./aiClient";
import { createShellAiFetch } from "./aiFetch";
import { buildRedactionPrompt } from "./aiPrompt";
import type { AiCriteria, AiRedactionRequest } from "./aiTypes";
import { fakeAiFetch, type FakeAiReply } from "./fakeAiFetch";

const criteria: AiCriteria = {
  autoHideName: true,
  autoHideAddress: false,
  autoHideCreditCard: false,
  autoHideSecrets: true,
  autoHidePersonalId: false,
  customRules: "",
};

const OCR_TEXT = "Bill To: Jan Kowalski\nul. Długa 5";

function request(overrides: Partial<AiRedactionRequest>): AiRedactionRequest {
  return { ...criteria, text: OCR_TEXT, provider: "chatgpt", apiKey: " sk-test ", apiUrl: "", model: "", ...overrides };
}

describe("the system prompt", () => {
  it("lists the criteria that are on, in order, with the custom rules last", () => {
    const prompt = buildRedactionPrompt({
      autoHideName: true,
      autoHideAddress: true,
      autoHideCreditCard: true,
      autoHideSecrets: true,
      autoHidePersonalId: true,
      customRules: "  hide invoice numbers \n",
    });
    expect(prompt).toBe(
      [
        "You are a privacy protection assistant. You will be given text extracted from a screenshot via OCR.",
        "Your task is to return a list of exact words or phrases from the text that must be redacted based on the following criteria:",
        "- Full names, first names, and last names of individuals",
        "- Physical and company addresses (street names, house/flat numbers, zip codes, cities)",
        "- Credit and debit card numbers",
        "- Credentials, passwords, API keys, authentication tokens, private keys",
        "- National and EU identification / financial numbers (PESEL, NIP, VAT ID, IBAN, SSN, REGON, ID cards, passports)",
        "- Custom user rules: hide invoice numbers",
        "",
        "Critical rules:",
        "1. Copy each phrase EXACTLY as it appears in the OCR text (same spelling, accents, punctuation, and casing).",
        "2. Prefer the shortest phrase that still identifies the sensitive value (full name, full address line, ID number) - not the entire paragraph.",
        '3. Do not invent, translate, normalize, or "fix" values that are not present in the OCR text.',
        '4. Do not redact labels alone (e.g. "Bill To", "Email", "Phone", "VAT No.", "Address") - redact the values next to them.',
        "5. Include every distinct sensitive value that matches the criteria.",
        "",
        "Return your answer EXCLUSIVELY as a JSON object with this exact structure:",
        "{",
        '  "redact": ["phrase 1", "phrase 2"]',
        "}",
        "Do not add any explanation, commentary, or markdown code formatting. Return only valid JSON.",
      ].join("\n"),
    );
  });

  it("asks for any sensitive information when no criterion is on and the rules are blank", () => {
    const none = { ...criteria, autoHideName: false, autoHideSecrets: false, customRules: "   " };
    const lines = buildRedactionPrompt(none).split("\n");
    expect(lines.slice(2, 4)).toEqual(["- Any sensitive personal or confidential information", ""]);
  });
});

describe("request forms", () => {
  const prompt = buildRedactionPrompt(criteria);
  const chat = (model: string) => ({
    model,
    messages: [
      { role: "system", content: prompt },
      { role: "user", content: OCR_TEXT },
    ],
    response_format: { type: "json_object" },
  });
  const messages = (model: string) => ({ model, max_tokens: 1024, system: prompt, messages: [{ role: "user", content: OCR_TEXT }] });
  const json = { "Content-Type": "application/json" };
  const bearer = { ...json, Authorization: "Bearer sk-test" };
  const anthropic = { ...json, "anthropic-version": "2023-06-01", "anthropic-dangerous-direct-browser-access": "true" };
  const gemini = {
    contents: [{ role: "user", parts: [{ text: `${prompt}\n\nText to analyze:\n${OCR_TEXT}` }] }],
    generationConfig: { responseMimeType: "application/json" },
  };
  const local = (model: string) => ({ model, messages: chat(model).messages, format: "json", stream: false });

  it.each([
    ["chatgpt, defaults", {}, "https://api.openai.com/v1/chat/completions", bearer, chat("gpt-4o-mini")],
    ["grok with its own address and model", { provider: "grok", apiUrl: " https://proxy.example/v1/chat ", model: " grok-2 " }, "https://proxy.example/v1/chat", bearer, chat("grok-2")],
    ["openrouter", { provider: "openrouter" }, "https://openrouter.ai/api/v1/chat/completions", { ...bearer, "HTTP-Referer": "https://quillframe.app", "X-Title": "Quillframe" }, chat("openai/gpt-4o-mini")],
    ["claude", { provider: "claude" }, "https://api.anthropic.com/v1/messages", { ...anthropic, "x-api-key": "sk-test" }, messages("claude-3-5-haiku-20241022")],
    ["OpenCode Zen, default model", { provider: "opencodeZen" }, "https://opencode.ai/zen/v1/chat/completions", bearer, chat("big-pickle")],
    ["OpenCode Zen, a Claude model", { provider: "opencodeZen", model: " Claude-Sonnet-4 " }, "https://opencode.ai/zen/v1/messages", { ...anthropic, Authorization: "Bearer sk-test" }, messages("Claude-Sonnet-4")],
    ["OpenCode Go, a Qwen 3 model", { provider: "opencodeGo", model: "qwen3-coder" }, "https://opencode.ai/zen/go/v1/messages", { ...anthropic, Authorization: "Bearer sk-test" }, messages("qwen3-coder")],
    ["OpenCode Go, default model", { provider: "opencodeGo" }, "https://opencode.ai/zen/go/v1/chat/completions", bearer, chat("glm-5.1")],
    ["gemini, key encoded in the query", { provider: "gemini", apiKey: "a/b&c=d" }, "https://generativelanguage.googleapis.com/v1beta/models/gemini-1.5-flash:generateContent?key=a%2Fb%26c%3Dd", json, gemini],
    ["gemini with its own base", { provider: "gemini", apiUrl: "https://proxy.example/v1beta//", model: "gemini-2.0" }, "https://proxy.example/v1beta/models/gemini-2.0:generateContent?key=sk-test", json, gemini],
    ["ollama without a key", { provider: "ollama", apiKey: "" }, "http://localhost:11434/api/chat", json, local("llama3.1")],
    ["ollama at its own address", { provider: "ollama", apiUrl: "http://127.0.0.1:9999/", model: "qwen2.5" }, "http://127.0.0.1:9999/api/chat", json, local("qwen2.5")],
    ["an empty provider as chatgpt", { provider: "" }, "https://api.openai.com/v1/chat/completions", bearer, chat("gpt-4o-mini")],
  ])("%s", async (_case, overrides: Partial<AiRedactionRequest>, url, headers, body) => {
    const peer = fakeAiFetch(() => ({ status: 500, body: "stop here" }));
    await createAiRedactionClient(peer.fetchFn).redactTextWithAi(request(overrides));
    expect(peer.seen).toHaveLength(1);
    const [sent] = peer.seen;
    expect(sent?.url).toBe(url);
    expect(sent?.headers).toEqual(headers);
    expect(JSON.parse(sent?.body ?? "")).toEqual(body);
  });
});

describe("answers", () => {
  it.each([
    ["chat completions", "chatgpt", (answer: unknown) => ({ choices: [{ message: { content: answer } }] })],
    ["messages", "claude", (answer: unknown) => ({ content: [{ type: "text", text: answer }] })],
    ["generate content", "gemini", (answer: unknown) => ({ candidates: [{ content: { parts: [{ text: answer }] } }] })],
    ["local chat", "ollama", (answer: unknown) => ({ message: { role: "assistant", content: answer } })],
  ])("reads the %s reply", async (_form, provider, wrap) => {
    const peer = fakeAiFetch(() => ({ body: wrap('{"redact": ["Jan Kowalski"]}') }));
    const result = await createAiRedactionClient(peer.fetchFn).redactTextWithAi(request({ provider }));
    expect(result).toEqual({ ok: true, data: { redact: ["Jan Kowalski"] } });
  });

  const NOT_A_LIST = "AI response does not contain a valid 'redact' string array";
  it.each<[string, unknown, { redact: string[] } | string | RegExp]>([
    ["a fenced block labelled json", '```json\n{"redact": ["Jan Kowalski", "ul. Długa 5"]}\n```', { redact: ["Jan Kowalski", "ul. Długa 5"] }],
    ["a bare fence around a bare array", '  ```\n["a", " b "]\n```  ', { redact: ["a", "b"] }],
    ["a bare array with blank and non-text elements", '["x", "", "  ", 5, null, {"y": 1}, " z "]', { redact: ["x", "z"] }],
    ["an empty list", '{"redact": []}', { redact: [] }],
    ["redact that is not a list", '{"redact": "Jan"}', NOT_A_LIST],
    ["an object without redact", '{"phrases": ["Jan"]}', NOT_A_LIST],
    ["a number", "42", NOT_A_LIST],
    ["prose", "Sure! Here are the phrases: Jan", /JSON/],
    ["a fence left open", '```json\n{"redact": ["Jan"', /JSON/],
    ["blank text", "  \n ", "errors.empty_response_from_ai"],
    ["a number where the text belongs", 17, "errors.empty_response_from_ai"],
    ["no answer field", undefined, "errors.empty_response_from_ai"],
  ])("%s", async (_case, answer, expected) => {
    const body = answer === undefined ? { choices: [] } : { choices: [{ message: { content: answer } }] };
    const peer = fakeAiFetch(() => ({ body }));
    const result = await createAiRedactionClient(peer.fetchFn).redactTextWithAi(request({}));
    if (typeof expected === "object" && !(expected instanceof RegExp)) {
      expect(result).toEqual({ ok: true, data: expected });
    } else {
      expect(result.ok).toBe(false);
      expect(result.ok ? "" : result.error.key).toMatch(expected);
    }
  });
});

describe("failures", () => {
  afterEach(() => vi.useRealTimers());

  it.each<[string, Partial<AiRedactionRequest>, FakeAiReply | Error, string]>([
    ["a cloud provider without a key", { apiKey: "  " }, { body: "" }, "API key is required for provider: chatgpt"],
    ["an unknown provider without a key", { provider: "mistral", apiKey: "" }, { body: "" }, "API key is required for provider: mistral"],
    ["an unknown provider", { provider: "mistral" }, { body: "" }, "Unsupported AI provider: mistral"],
  ])("%s fails before any request", async (_case, overrides, reply, key) => {
    const peer = fakeAiFetch(() => reply as FakeAiReply);
    const result = await createAiRedactionClient(peer.fetchFn).redactTextWithAi(request(overrides));
    expect(result).toEqual({ ok: false, error: { key } });
    expect(peer.seen).toHaveLength(0);
  });

  it("succeeds with no phrases for blank text, without a request", async () => {
    const peer = fakeAiFetch(() => ({ body: "" }));
    const result = await createAiRedactionClient(peer.fetchFn).redactTextWithAi(request({ text: " \n " }));
    expect(result).toEqual({ ok: true, data: { redact: [] } });
    expect(peer.seen).toHaveLength(0);
  });

  it.each([
    ["the body", { status: 401, statusText: "Unauthorized", body: '{"error":"invalid key"}' }, 'AI provider error (401): {"error":"invalid key"}'],
    ["the status text when the body is empty", { status: 503, statusText: "Service Unavailable", body: "" }, "AI provider error (503): Service Unavailable"],
  ])("an error status reports %s", async (_case, reply, key) => {
    const peer = fakeAiFetch(() => reply);
    expect(await createAiRedactionClient(peer.fetchFn).redactTextWithAi(request({}))).toEqual({ ok: false, error: { key } });
  });

  it.each([
    ["its message", new Error("connect ECONNREFUSED 127.0.0.1:11434"), "connect ECONNREFUSED 127.0.0.1:11434"],
    ["a fixed sentence when it has none", new Error(""), "Failed to connect to AI provider"],
    ["a fixed sentence for a thrown non-error", "boom", "Failed to connect to AI provider"],
  ])("a failed connection reports %s", async (_case, thrown, key) => {
    const client = createAiRedactionClient(() => Promise.reject(thrown));
    expect(await client.redactTextWithAi(request({}))).toEqual({ ok: false, error: { key } });
  });

  it("gives up after 25 seconds with a time-out error, not a cancellation", async () => {
    vi.useFakeTimers();
    const peer = fakeAiFetch(() => undefined);
    const pending = createAiRedactionClient(peer.fetchFn).redactTextWithAi(request({}));
    await vi.advanceTimersByTimeAsync(AI_REQUEST_TIMEOUT_MS - 1);
    expect(peer.seen[0]?.signal.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await pending).toEqual({ ok: false, error: { key: "errors.ai.requestTimedOut", params: { seconds: 25 } } });
    expect(vi.getTimerCount()).toBe(0);
  });

  it("is cancelled by the caller's signal, before or during the request", async () => {
    const before = new AbortController();
    before.abort();
    const idle = fakeAiFetch(() => undefined);
    const client = createAiRedactionClient(idle.fetchFn);
    expect(await client.redactTextWithAi(request({ signal: before.signal }))).toEqual({ ok: false, error: { key: "errors.ai_request_cancelled" } });
    expect(idle.seen).toHaveLength(0);

    const during = new AbortController();
    const pending = client.redactTextWithAi(request({ signal: during.signal }));
    await vi.waitFor(() => expect(idle.seen).toHaveLength(1));
    during.abort();
    expect(await pending).toEqual({ ok: false, error: { key: "errors.ai_request_cancelled" } });
    expect(idle.seen[0]?.signal.aborted).toBe(true);
  });
});

describe("the core's HTTP client as the fetch", () => {
  function channelWith(reply: (cmd: string, args?: Record<string, unknown>) => unknown) {
    const calls: [string, Record<string, unknown> | undefined][] = [];
    const invoke = fakeInvoke((cmd, args) => {
      calls.push([cmd, args]);
      return reply(cmd, args);
    });
    const channel = { invoke, isDesktopShell: () => true } as unknown as CoreChannel;
    return { channel, calls };
  }

  it("posts the request and reads status, reason and body", async () => {
    const answer = { message: { content: '["Jan Kowalski"]' } };
    const { channel, calls } = channelWith(() => ({ status: 200, ok: true, url: "", headers: [], body: JSON.stringify(answer) }));
    const client = createAiRedactionClient(createShellAiFetch(channel));
    expect(await client.redactTextWithAi(request({ provider: "ollama" }))).toEqual({ ok: true, data: { redact: ["Jan Kowalski"] } });
    const [command, args] = calls[0] ?? [];
    expect(command).toBe("plugin:http|fetch");
    expect(args).toMatchObject({ url: "http://localhost:11434/api/chat", method: "POST", headers: { "Content-Type": "application/json" } });
    expect(JSON.parse(String(args?.body))).toMatchObject({ model: "llama3.1", stream: false });

    const failing = channelWith(() => ({ status: 429, ok: false, url: "", headers: [], body: "" }));
    const limited = await createAiRedactionClient(createShellAiFetch(failing.channel)).redactTextWithAi(request({}));
    expect(limited).toEqual({ ok: false, error: { key: "AI provider error (429): Too Many Requests" } });
  });

  it("cancels the request in the core by its id when the caller stops", async () => {
    const { channel, calls } = channelWith((cmd) => (cmd === "plugin:http|fetch" ? new Promise(() => undefined) : true));
    const stop = new AbortController();
    const pending = createAiRedactionClient(createShellAiFetch(channel)).redactTextWithAi(request({ signal: stop.signal }));
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    stop.abort();
    expect(await pending).toEqual({ ok: false, error: { key: "errors.ai_request_cancelled" } });
    const requestId = calls[0]?.[1]?.requestId;
    expect(typeof requestId).toBe("string");
    expect(calls[1]).toEqual(["plugin:http|cancel", { requestId }]);
  });
});
