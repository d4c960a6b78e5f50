import { describe, expect, it } from "vitest";
import { DEFAULT_APP_SETTINGS } from "../../settings/settingsModel";
import type { SensitiveMatch } from "../detection/types";
import { createAiRedactionClient } from "./aiClient";
import { runAiStep, shouldRunAi, type AiSettings } from "./aiStep";
import { fakeAiFetch } from "./fakeAiFetch";

const cloud: AiSettings = { ...DEFAULT_APP_SETTINGS, enableAi: true, aiProvider: "claude", aiApiKey: "sk-ant" };
const ollama: AiSettings = { ...cloud, aiProvider: "ollama", aiApiKey: "" };
const onlyEmailAndPhone = {
  autoHideName: false,
  autoHideAddress: false,
  autoHideCreditCard: false,
  autoHideSecrets: false,
  autoHidePersonalId: false,
  customAiRules: " ",
};

describe("whether the scan asks the model", () => {
  it.each<[string, AiSettings, boolean]>([
    ["a cloud provider with a key", cloud, true],
    ["AI off", { ...cloud, enableAi: false }, false],
    ["no key for a cloud provider", { ...cloud, aiApiKey: "  " }, false],
    ["ollama without a key", ollama, true],
    ["only the e-mail and phone switches", { ...cloud, ...onlyEmailAndPhone }, false],
    ["only custom rules", { ...cloud, ...onlyEmailAndPhone, customAiRules: "invoice numbers" }, true],
    ["only the card switch", { ...cloud, ...onlyEmailAndPhone, autoHideCreditCard: true }, true],
    ["local-only with a cloud provider", { ...cloud, localOnlyMode: true }, false],
    ["local-only with ollama at the default address", { ...ollama, localOnlyMode: true }, true],
    ["local-only with ollama on loopback", { ...ollama, localOnlyMode: true, aiApiUrl: " http://127.0.0.1:8080 " }, true],
    ["local-only with ollama elsewhere", { ...ollama, localOnlyMode: true, aiApiUrl: "http://192.168.1.20:11434" }, false],
  ])("%s: %s", (_case, settings, expected) => {
    expect(shouldRunAi(settings)).toBe(expected);
  });
});

describe("the AI step", () => {
  const text = "Invoice for Jan Kowalski, jan@example.com";
  const existing: SensitiveMatch[] = [{ id: "email_0", kind: "email", value: "jan@example.com", start: 26, end: 41 }];
  const answering = (content: string) => fakeAiFetch(() => ({ body: { content: [{ type: "text", text: content }] } }));

  it("adds the model's phrases after the local matches", async () => {
    const peer = answering('{"redact": ["Jan Kowalski", "jan@example.com"]}');
    const result = await runAiStep(text, cloud, existing, createAiRedactionClient(peer.fetchFn));
    expect(result).toEqual({
      matches: [...existing, { id: "ai_match_1", kind: "name", value: "Jan Kowalski", start: 12, end: 24 }],
    });
    expect(peer.seen).toHaveLength(1);
  });

  it.each<[string, AiSettings, string, AbortSignal | undefined, string | undefined]>([
    ["AI off", { ...cloud, enableAi: false }, text, undefined, undefined],
    ["blank text", cloud, " \n", undefined, undefined],
    ["only the e-mail and phone switches", { ...cloud, ...onlyEmailAndPhone }, text, undefined, undefined],
    ["local-only with claude", { ...cloud, localOnlyMode: true }, text, undefined, "Cloud AI is unavailable in local-only mode"],
    ["local-only with ollama elsewhere", { ...ollama, localOnlyMode: true, aiApiUrl: "https://ollama.example.com" }, text, undefined, "Cloud AI is unavailable in local-only mode"],
    ["a stop before the step", cloud, text, AbortSignal.abort(), "AI request cancelled"],
  ])("%s: keeps the local matches and sends nothing", async (_case, settings, scanned, signal, error) => {
    const peer = answering('["Jan Kowalski"]');
    const result = await runAiStep(scanned, settings, existing, createAiRedactionClient(peer.fetchFn), signal);
    expect(result).toEqual(error === undefined ? { matches: existing } : { matches: existing, aiError: { key: error } });
    expect(peer.seen).toHaveLength(0);
  });

  it("reports the client's failure as the AI error and keeps the local matches", async () => {
    const peer = fakeAiFetch(() => ({ status: 401, body: "invalid x-api-key" }));
    const result = await runAiStep(text, cloud, existing, createAiRedactionClient(peer.fetchFn));
    expect(result).toEqual({ matches: existing, aiError: { key: "AI provider error (401): invalid x-api-key" } });
  });
});
