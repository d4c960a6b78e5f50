// AI-assisted redaction in the real app: the page's AI client sends through the core's HTTP
// client to peers on loopback. A local Ollama peer is reached at its own loopback address, as a
// user's would be; the chat-completions and messages peers stand in for api.openai.com and
// api.anthropic.com (QUILLFRAME_TEST_HTTP_PEERS). Every peer counts the connections it accepts.
import { createServer, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchApp, type AppUnderTest } from "./support/app";
import { startDesktop, type Desktop } from "./support/desktop";
import { waitForCanvasArea } from "./support/editorPage";
import { bundleForPage, injectBundle } from "./support/pageScript";
import { repoRoot } from "./support/paths";
import { scaled } from "./support/timeScale";

type Answer = { readonly status: number; readonly body: string } | "never";

interface Peer {
  origin: string;
  readonly requests: { path: string; authorization?: string; body: Record<string, unknown> }[];
  connections: number;
  answer: Answer;
  readonly server: Server;
}

async function startPeer(): Promise<Peer> {
  const held: ServerResponse[] = [];
  const peer: Peer = {
    origin: "",
    requests: [],
    connections: 0,
    answer: "never",
    server: createServer((request, response) => {
      const chunks: Buffer[] = [];
      request.on("data", (chunk: Buffer) => chunks.push(chunk));
      request.on("end", () => {
        const body = JSON.parse(Buffer.concat(chunks).toString("utf8")) as Record<string, unknown>;
        peer.requests.push({ path: request.url ?? "", authorization: request.headers.authorization, body });
        const { answer } = peer;
        if (answer === "never") held.push(response);
        else response.writeHead(answer.status, { "Content-Type": "application/json" }).end(answer.body);
      });
    }),
  };
  peer.server.on("connection", () => (peer.connections += 1));
  await new Promise<void>((resolve) => peer.server.listen(0, "127.0.0.1", resolve));
  peer.origin = `http://127.0.0.1:${(peer.server.address() as AddressInfo).port}`;
  return peer;
}

const ollamaAnswer = (content: string): Answer => ({
  status: 200,
  body: JSON.stringify({ model: "llama3.1", message: { role: "assistant", content }, done: true }),
});
const completionAnswer = (content: string): Answer => ({
  status: 200,
  body: JSON.stringify({ object: "chat.completion", choices: [{ index: 0, message: { role: "assistant", content } }] }),
});

const TEXT = "Invoice 2026/17\nBill To: Anna Nowak\nul.Polna 7, 00-950 Warszawa";

interface StepResult {
  matches: { id: string; kind: string; value: string; start: number; end: number }[];
  aiError?: { key: string; params?: Record<string, unknown> };
}

let desktop: Desktop;
let app: AppUnderTest;
let ollama: Peer;
let openai: Peer;
let anthropic: Peer;

async function runStep(settings: Record<string, unknown>, extra: { timeoutMs?: number; stopAfterMs?: number } = {}): Promise<StepResult> {
  return (await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__aiHarness.run(arguments[0]).then(done, (error) => done({ thrown: String(error) }));`,
    { text: TEXT, settings, ...extra },
  )) as StepResult;
}

const withOllama = () => ({ enableAi: true, aiProvider: "ollama", aiApiUrl: ollama.origin, aiApiKey: "" });
const withOpenAi = { enableAi: true, aiProvider: "chatgpt", aiApiKey: "sk-e2e-key", aiApiUrl: "" };

beforeAll(async () => {
  [ollama, openai, anthropic] = await Promise.all([startPeer(), startPeer(), startPeer()]);
  const peers = { "api.openai.com": openai.origin, "api.anthropic.com": anthropic.origin };
  desktop = await startDesktop();
  app = await launchApp(desktop, { name: "ai-redaction", env: { QUILLFRAME_TEST_HTTP_PEERS: JSON.stringify(peers) } });
  await waitForCanvasArea(app);
  await injectBundle(app.driver, await bundleForPage(join(repoRoot, "e2e/harness/aiHarness.ts")));
});

afterAll(async () => {
  await app?.stop();
  await desktop?.stop();
  for (const peer of [ollama, openai, anthropic]) {
    peer?.server.closeAllConnections();
    await new Promise((resolve) => peer?.server.close(resolve));
  }
});

const NOT_A_LIST = "AI response does not contain a valid 'redact' string array";

describe("AI redaction through the core's HTTP client", () => {
  it.each<[string, string, { value: string; kind: string }[] | string | RegExp]>([
    ["fenced JSON", '```json\n{"redact": ["Anna Nowak", "ul.Polna 7, 00-950 Warszawa"]}\n```', [
      { value: "Anna Nowak", kind: "name" },
      { value: "ul.Polna 7, 00-950 Warszawa", kind: "address" },
    ]],
    ["a bare array", '["anna nowak"]', [{ value: "Anna Nowak", kind: "name" }]],
    ["garbage", "Here you go: Anna Nowak", /JSON/],
    ["an object without the list", '{"names": []}', NOT_A_LIST],
  ])("a local Ollama answering %s", async (_case, content, expected) => {
    ollama.answer = ollamaAnswer(content);
    const before = ollama.requests.length;
    const result = await runStep(withOllama());
    expect(ollama.requests.length).toBe(before + 1);
    expect(ollama.requests.at(-1)?.path).toBe("/api/chat");
    expect(ollama.requests.at(-1)?.body).toMatchObject({ model: "llama3.1", format: "json", stream: false });
    if (Array.isArray(expected)) {
      expect(result.aiError).toBeUndefined();
      expect(result.matches.map(({ value, kind }) => ({ value, kind }))).toEqual(expected);
    } else {
      expect(result.matches).toEqual([]);
      if (typeof expected === "string") expect(result.aiError).toEqual({ key: expected });
      else expect(result.aiError?.key).toMatch(expected);
    }
  });

  it("sends the key to the chat-completions endpoint and reports an error reply with its body", async () => {
    openai.answer = completionAnswer('{"redact": ["Anna Nowak"]}');
    const found = await runStep(withOpenAi);
    expect(found.matches.map((match) => match.value)).toEqual(["Anna Nowak"]);
    expect(openai.requests.at(-1)).toMatchObject({ path: "/v1/chat/completions", authorization: "Bearer sk-e2e-key" });
    expect(openai.requests.at(-1)?.body).toMatchObject({ model: "gpt-4o-mini", response_format: { type: "json_object" } });

    openai.answer = { status: 401, body: '{"error":{"message":"Incorrect API key provided"}}' };
    const refused = await runStep(withOpenAi);
    expect(refused).toEqual({ matches: [], aiError: { key: 'AI provider error (401): {"error":{"message":"Incorrect API key provided"}}' } });
  });

  it("gives up on a model that never answers with a time-out, and a Stop cancels", async () => {
    ollama.answer = "never";
    const timedOut = await runStep(withOllama(), { timeoutMs: scaled(1500) });
    expect(timedOut.matches).toEqual([]);
    expect(timedOut.aiError?.key).toBe("errors.ai.requestTimedOut");

    const stopped = await runStep(withOllama(), { stopAfterMs: scaled(500) });
    expect(stopped).toEqual({ matches: [], aiError: { key: "errors.ai_request_cancelled" } });
  });

  it("refuses an address outside the allow-list before any connection", async () => {
    const connections = openai.connections;
    const result = await runStep({ ...withOpenAi, aiApiUrl: `${openai.origin}/v1/chat/completions` });
    expect(result).toEqual({ matches: [], aiError: { key: `Requests to ${openai.origin}/v1/chat/completions are not allowed` } });
    expect(openai.connections).toBe(connections);
  });

  it("in local-only mode makes no connection to a cloud provider, and still reaches the local Ollama", async () => {
    openai.answer = completionAnswer('["Anna Nowak"]');
    anthropic.answer = { status: 200, body: JSON.stringify({ content: [{ type: "text", text: '["Anna Nowak"]' }] }) };
    const cloudConnections = openai.connections + anthropic.connections;
    for (const provider of ["chatgpt", "claude"]) {
      const result = await runStep({ ...withOpenAi, aiProvider: provider, localOnlyMode: true });
      expect(result).toEqual({ matches: [], aiError: { key: "Cloud AI is unavailable in local-only mode" } });
    }
    expect(openai.connections + anthropic.connections).toBe(cloudConnections);

    ollama.answer = ollamaAnswer('["Anna Nowak"]');
    const local = await runStep({ ...withOllama(), localOnlyMode: true });
    expect(local.matches.map((match) => match.value)).toEqual(["Anna Nowak"]);
  });
});
