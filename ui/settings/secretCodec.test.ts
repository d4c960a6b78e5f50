import { decodeSecretFromStorage } from "./secretCodec";

const base64OfUtf8 = (text: string): string => Buffer.from(text, "utf-8").toString("base64");

describe("decodeSecretFromStorage", () => {
  it.each([
    ["an empty value", "", ""],
    ["a plain secret", "sk-live-123", "sk-live-123"],
    ["a Base64 secret", `b64:${base64OfUtf8("hunter2")}`, "hunter2"],
    ["a Base64 secret with non-ASCII text", `b64:${base64OfUtf8("pässwörd 🔑")}`, "pässwörd 🔑"],
    ["an empty Base64 secret", "b64:", ""],
    ["Base64 without padding", "b64:aHVudGVyMg", ""],
    ["text outside the alphabet", "b64:aHVu*GVyMg==", ""],
    ["URL-safe Base64", "b64:-_-_", ""],
    ["Base64 of bytes that are not UTF-8", `b64:${Buffer.from([0xff, 0xfe]).toString("base64")}`, ""],
    ["a prefix that is not at the start", "x b64:aGk=", "x b64:aGk="],
  ])("reads %s", (_case, stored, secret) => {
    expect(decodeSecretFromStorage(stored)).toBe(secret);
  });
});
