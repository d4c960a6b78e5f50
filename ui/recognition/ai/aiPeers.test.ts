// The AI client against real HTTP servers on loopback that speak the Ollama chat API and the
// chat-completions API, reached with the page's own fetch over real sockets.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo, Socket } from "node:net";
import { afterEach, describe, expect, it } from "vitest";
import { DEFAULT_APP_SETTINGS } from "../../settings/settingsModel";
import { createAiRedactionClient } from "./aiClient";
import { createPageAiFetch } from "./aiFetch";
import { runAiStep, type AiSettings } from "./aiStep";

type Reply = { readonly status: number; readonly body: string } | "never";

interface Peer {
  origin: string;
  readonly requests: { path: string; headers: IncomingMessage["headers"]; body: unknown }[];
  connections: number;
  closed: number;
}

const servers: Server[] = [];

async function startPeer(reply: (path: string) => Reply): Promise<Peer> {
  const peer: Peer = { origin: "", requests: [], connections: 0, closed: 0 };
  const held: ServerResponse[] = [];
  const server = createServer((request, response) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => {
      const path = request.url ?? "";
      peer.requests.push({ path, headers: request.headers, body: JSON.parse(Buffer.concat(chunks).toString("utf8")) });
      const answer = reply(path);
      if (answer === "never") held.push(response);
      else response.writeHead(answer.status, { "Content-Type": "application/json" }).end(answer.body);
    });
  });
  server.on("connection", (socket: Socket) => {
    peer.connections += 1;
    socket.on("close", () => (peer.closed += 1));
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  servers.push(server);
  peer.origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return peer;
}

afterEach(async () => {
  for (const server of servers.splice(0)) {
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
  }
});

const ollamaReply = (content: string): Reply => ({
  status: 200,
  body: JSON.stringify({ model: "llama3.1", created_at: "2026-12-15T20:00:00Z", message: { role: "assistant", content }, done: true }),
});
const completionReply = (content: string): Reply => ({
  status: 200,
  body: JSON.stringify({ id: "chatcmpl-1", object: "chat.completion", choices: [{ index: 0, message: { role: "assistant", content }, finish_reason: "stop" }] }),
});

const TEXT = "Ship to: Anna Nowak\nul.Polna 7, 00-950 Warszawa\nPhone: +48 600 700 800";
const settings: AiSettings = { ...DEFAULT_APP_SETTINGS, enableAi: true };

const NOT_A_LIST = "AI response does not contain a valid 'redact' string array";
const MISSING_MODEL = '{"error":"model \\"llama3.1\\" not found, try pulling it first"}';
type Expected = { value: string; kind: string }[] | string | RegExp;
const answers: [string, Reply | string, Expected][] = [
  ["fenced JSON", '```json\n{"redact": ["Anna Nowak", "ul.Polna 7, 00-950 Warszawa"]}\n```', [
    { value: "Anna Nowak", kind: "name" },
    { value: "ul.Polna 7, 00-950 Warszawa", kind: "address" },
  ]],
  ["a bare array", '[" anna  nowak ", ""]', [{ value: "Anna Nowak", kind: "name" }]],
  ["prose", "I found a name: Anna Nowak.", /JSON/],
  ["an object without redact", '{"names": ["Anna Nowak"]}', NOT_A_LIST],
  ["an error status", { status: 404, body: MISSING_MODEL }, `AI provider error (404): ${MISSING_MODEL}`],
  ["a page that is not JSON", { status: 200, body: "<html>proxy login</html>" }, /JSON/],
];
const apis = [
  ["Ollama", ollamaReply, "/api/chat"],
  ["chat completions", completionReply, "/v1/chat/completions"],
] as const;
const cases = apis.flatMap(([api, wrap, path]) =>
  answers.map(([label, answer, expected]) => [api, label, typeof answer === "string" ? wrap(answer) : answer, path, expected] as const),
);

describe("AI providers on loopback", () => {
  it.each(cases)("%s answering %s", async (api, _label, reply, path, expected) => {
    const peer = await startPeer(() => reply);
    const chosen: AiSettings =
      api === "Ollama"
        ? { ...settings, aiProvider: "ollama", aiApiUrl: `${peer.origin}/` }
        : { ...settings, aiProvider: "chatgpt", aiApiKey: "sk-local", aiApiUrl: `${peer.origin}${path}` };
    const result = await runAiStep(TEXT, chosen, [], createAiRedactionClient(createPageAiFetch()));
    expect(peer.requests.map((request) => request.path)).toEqual([path]);
    const sent = peer.requests[0];
    expect(sent?.body).toMatchObject({ messages: [{ role: "system" }, { role: "user", content: TEXT }] });
    if (api === "Ollama") expect(sent?.body).toMatchObject({ model: "llama3.1", format: "json", stream: false });
    else expect(sent?.headers.authorization).toBe("Bearer sk-local");
    if (Array.isArray(expected)) {
      expect(result.aiError).toBeUndefined();
      expect(result.matches.map(({ value, kind }) => ({ value, kind }))).toEqual(expected);
    } else {
      expect(result.matches).toEqual([]);
      if (typeof expected === "string") expect(result.aiError).toEqual({ key: expected });
      else expect(result.aiError?.key).toMatch(expected);
    }
  });

  it("gives up on a server that never answers and closes the connection", async () => {
    const peer = await startPeer(() => "never");
    const client = createAiRedactionClient(createPageAiFetch(), { timeoutMs: 400 });
    const result = await runAiStep(TEXT, { ...settings, aiProvider: "ollama", aiApiUrl: peer.origin }, [], client);
    expect(result).toEqual({ matches: [], aiError: { key: "errors.ai.requestTimedOut", params: { seconds: 1 } } });
    await expect.poll(() => peer.closed).toBe(1);
  });

  it("stops with the user, ending the connection", async () => {
    const peer = await startPeer(() => "never");
    const stop = new AbortController();
    const client = createAiRedactionClient(createPageAiFetch());
    const pending = runAiStep(TEXT, { ...settings, aiProvider: "ollama", aiApiUrl: peer.origin }, [], client, stop.signal);
    await expect.poll(() => peer.requests.length).toBe(1);
    stop.abort();
    expect(await pending).toEqual({ matches: [], aiError: { key: "errors.ai_request_cancelled" } });
    await expect.poll(() => peer.closed).toBe(1);
  });

  it("in local-only mode connects to no cloud provider, only to the loopback Ollama", async () => {
    const cloud = await startPeer(() => completionReply('["Anna Nowak"]'));
    const client = createAiRedactionClient(createPageAiFetch());
    const localOnly = { ...settings, localOnlyMode: true };
    for (const provider of ["chatgpt", "claude", "gemini", "openrouter", "opencodeZen"] as const) {
      const result = await runAiStep(TEXT, { ...localOnly, aiProvider: provider, aiApiKey: "sk", aiApiUrl: `${cloud.origin}/v1/chat/completions` }, [], client);
      expect(result).toEqual({ matches: [], aiError: { key: "Cloud AI is unavailable in local-only mode" } });
    }
    expect(cloud.connections).toBe(0);

    // The same peer is reached once local-only mode is off, so the count above can see a connection.
    await runAiStep(TEXT, { ...settings, aiProvider: "chatgpt", aiApiKey: "sk", aiApiUrl: `${cloud.origin}/v1/chat/completions` }, [], client);
    expect(cloud.connections).toBe(1);

    const ollama = await startPeer(() => ollamaReply('["Anna Nowak"]'));
    const local = await runAiStep(TEXT, { ...localOnly, aiProvider: "ollama", aiApiUrl: ollama.origin }, [], client);
    expect(local.matches.map((match) => match.value)).toEqual(["Anna Nowak"]);
    expect(ollama.connections).toBe(1);
  });
});
