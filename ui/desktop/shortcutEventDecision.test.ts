import { describe, expect, it } from "vitest";
import { isPrintScreenKey, shortcutEventDecision } from "./shortcutEventDecision";

describe("shortcutEventDecision", () => {
  it.each([
    // state, cycle active before, shortcut, handle, cycle active after
    ["Pressed", false, "Control+Shift+4", true, true],
    ["Pressed", false, "PrintScreen", true, true],
    ["Pressed", true, "Control+Shift+4", false, true],
    ["Pressed", true, "Print", false, true],
    ["Released", false, "PrintScreen", true, false],
    ["Released", false, "Print", true, false],
    ["Released", false, "printSCREEN", true, false],
    ["Released", false, "Control+Shift+4", false, false],
    ["Released", true, "PrintScreen", false, false],
    ["Released", true, "Control+Shift+4", false, false],
    ["Repeated", true, "PrintScreen", false, true],
    ["", false, "Print", false, false],
  ])("%s with the cycle %s on %s: handle %s, then %s", (state, before, shortcut, handle, after) => {
    expect(shortcutEventDecision(shortcut, state, before)).toEqual({ handle, nextCycleActive: after });
  });

  it("starts one capture for a held key and another after its release", () => {
    const states = ["Pressed", "Pressed", "Pressed", "Released", "Pressed", "Released"];
    let active = false;
    let captures = 0;
    for (const state of states) {
      const decision = shortcutEventDecision("CommandOrControl+Shift+4", state, active);
      active = decision.nextCycleActive;
      if (decision.handle) captures += 1;
    }
    expect(captures).toBe(2);
  });

  it.each([
    ["PrintScreen", true],
    ["Print", true],
    ["PRINTSCREEN", true],
    ["print", false],
    ["Shift+PrintScreen", false],
  ])("%s is the Print key: %s", (shortcut, expected) => {
    expect(isPrintScreenKey(shortcut)).toBe(expected);
  });
});
