import { decodeCoreError } from "./coreErrors";

describe("decodeCoreError", () => {
  const fallback = "Capture failed";
  it.each([
    [
      "an encoded key with a text parameter",
      new Error('{"key":"errors.upload.sftpConnectFailed","params":{"error":"timed out after 30 s"}}'),
      { key: "errors.upload.sftpConnectFailed", params: { error: "timed out after 30 s" } },
    ],
    ["a bare catalogue key", "errors.capture_payload_is_empty", { key: "errors.capture_payload_is_empty" }],
    ["a plain sentence, untrimmed", "  Failed to lock capture state ", { key: "  Failed to lock capture state " }],
    ["surrounding white space around JSON", ' {"key":"errors.x"}\n', { key: "errors.x" }],
    ["a brace that is not JSON", "{not json", { key: "{not json" }],
    ["JSON without a text key", '{"key":3,"params":{}}', { key: '{"key":3,"params":{}}' }],
    ["a JSON array", '["errors.x"]', { key: '["errors.x"]' }],
    [
      "object and boolean parameters dropped, numbers kept",
      '{"key":"errors.y","params":{"a":{"b":1},"c":true,"n":4,"s":"t"}}',
      { key: "errors.y", params: { n: 4, s: "t" } },
    ],
    ["only dropped parameters: no params at all", '{"key":"errors.z","params":{"a":null}}', { key: "errors.z" }],
    ["an Error without a message", new Error(""), { key: fallback }],
    ["a non-error value", 42, { key: fallback }],
    ["undefined", undefined, { key: fallback }],
  ])("decodes %s", (_label, error, expected) => {
    expect(decodeCoreError(error, fallback)).toEqual(expected);
  });
});
