import { outputCommandFor } from "./actionKeys";

const press = (key: string, modifiers: Partial<{ ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }> = {}) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  ...modifiers,
});

describe("action bar keys", () => {
  it.each([
    ["Ctrl+C", press("c", { ctrlKey: true }), "copy"],
    ["Cmd+C", press("c", { metaKey: true }), "copy"],
    ["Ctrl+C with Caps Lock", press("C", { ctrlKey: true }), "copy"],
    ["Ctrl+Shift+C", press("C", { ctrlKey: true, shiftKey: true }), null],
    ["Ctrl+S", press("s", { ctrlKey: true }), "save"],
    ["Ctrl+Shift+S", press("S", { ctrlKey: true, shiftKey: true }), "save"],
    ["Cmd+P", press("p", { metaKey: true }), "print"],
    ["Ctrl+P in capitals", press("P", { ctrlKey: true }), "print"],
    ["S alone", press("s"), null],
    ["Shift+P alone", press("P", { shiftKey: true }), null],
    ["Ctrl+Z", press("z", { ctrlKey: true }), null],
    ["Ctrl alone", press("Control", { ctrlKey: true }), null],
  ])("%s", (_, chord, command) => {
    expect(outputCommandFor(chord)).toBe(command);
  });

  it.each([
    ["Ctrl+C", press("c", { ctrlKey: true }), null],
    ["Cmd+C", press("c", { metaKey: true }), null],
    ["Ctrl+S", press("s", { ctrlKey: true }), "save"],
    ["Ctrl+P", press("p", { ctrlKey: true }), "print"],
  ])("%s in a text field", (_, chord, command) => {
    expect(outputCommandFor(chord, true)).toBe(command);
  });
});
