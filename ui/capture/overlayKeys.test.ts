import { overlayKeyAction } from "./overlayKeys";

describe("overlay keys", () => {
  it.each([
    [{ key: "Escape", isComposing: false, focusOnButton: false }, "cancel"],
    [{ key: "Escape", isComposing: true, focusOnButton: true }, "cancel"],
    [{ key: "Enter", isComposing: false, focusOnButton: false }, "full-screen"],
    [{ key: "Enter", isComposing: true, focusOnButton: false }, "ignore"],
    [{ key: "Enter", isComposing: false, focusOnButton: true }, "ignore"],
    [{ key: " ", isComposing: false, focusOnButton: false }, "ignore"],
    [{ key: "a", isComposing: false, focusOnButton: false }, "ignore"],
  ])("%j → %s", (press, action) => {
    expect(overlayKeyAction(press)).toBe(action);
  });
});
