import { describe, expect, it } from "vitest";
import { markOcrUsed, ocrUsedBefore, OCR_USED_KEY, type MarkStorage } from "./ocrUseMark";

function memory(initial: Record<string, string> = {}): MarkStorage & { values: Record<string, string> } {
  const values = { ...initial };
  return { values, getItem: (key) => values[key] ?? null, setItem: (key, value) => void (values[key] = value) };
}

const blocked: MarkStorage = {
  getItem: () => {
    throw new Error("SecurityError");
  },
  setItem: () => {
    throw new Error("QuotaExceededError");
  },
};

describe("the mark that recognition was used", () => {
  it.each([
    ["no storage", () => undefined, false],
    ["blocked storage", () => blocked, false],
    ["an empty profile", () => memory(), false],
    ["another value", () => memory({ [OCR_USED_KEY]: "yes" }), false],
    ["the mark", () => memory({ [OCR_USED_KEY]: "1" }), true],
  ])("reads %s as %s", (_name, storage, expected) => {
    expect(ocrUsedBefore(storage)).toBe(expected);
  });

  it("is written once a job has read text, and storage that refuses it is no error", () => {
    const storage = memory();
    markOcrUsed(() => storage);
    expect(ocrUsedBefore(() => storage)).toBe(true);
    expect(() => markOcrUsed(() => blocked)).not.toThrow();
    expect(() => markOcrUsed(() => undefined)).not.toThrow();
  });
});
