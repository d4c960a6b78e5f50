import { describe, expect, it } from "vitest";
import { printScreenPolicy } from "./printScreenPolicy";

describe("printScreenPolicy", () => {
  it.each([
    // os, overwritePrintScreen, overrideSystemScreenshotUi, claim = register, watch clipboard
    ["windows", true, true, true, false],
    ["Windows", true, false, true, true],
    ["windows", false, true, false, true],
    ["linux", true, true, false, false],
    ["Linux", true, false, false, true],
    ["linux", false, true, false, true],
    ["linux", false, false, false, true],
    ["macos", false, false, false, false],
    ["unknown", true, false, false, false],
  ])("%s, overwrite %s, own UI %s: claim %s, watch %s", (os, overwritePrintScreen, overrideSystemScreenshotUi, claim, watch) => {
    expect(printScreenPolicy(os, { overwritePrintScreen, overrideSystemScreenshotUi })).toEqual({
      claimPrintScreenFromOs: claim,
      registerPrintScreenHotkey: claim,
      watchClipboardForSystemScreenshot: watch,
    });
  });
});
