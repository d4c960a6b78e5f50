import { isLoopbackAiUrl, normalizeLocalOllamaUrl } from "./aiUrls";

describe("isLoopbackAiUrl", () => {
  it.each([
    ["http://localhost:11434", true],
    [" https://LOCALHOST/api ", true],
    ["http://127.0.0.1:8080", true],
    ["http://[::1]:11434/", true],
    ["", false],
    ["   ", false],
    ["localhost:11434", false],
    ["/api/generate", false],
    ["ftp://localhost", false],
    ["http://127.0.0.2", false],
    ["http://localhost.example.com", false],
    ["http://example.com/?next=http://localhost", false],
    ["http://user@evil.example#@localhost", false],
  ])("%j → %s", (url, loopback) => {
    expect(isLoopbackAiUrl(url)).toBe(loopback);
  });
});

describe("normalizeLocalOllamaUrl", () => {
  it.each([
    ["", "http://localhost:11434"],
    ["https://api.openai.com/v1", "http://localhost:11434"],
    ["not a url", "http://localhost:11434"],
    [" http://localhost:11434/// ", "http://localhost:11434"],
    ["http://127.0.0.1:9000/ollama/", "http://127.0.0.1:9000/ollama"],
    ["http://[::1]:11434", "http://[::1]:11434"],
  ])("%j → %j", (url, normalized) => {
    expect(normalizeLocalOllamaUrl(url)).toBe(normalized);
  });
});
