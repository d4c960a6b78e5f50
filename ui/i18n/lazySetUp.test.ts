import { i18n } from "./catalogue";
import { translateMessage } from "./translate";

it("sets the catalogue up on first use when nothing has done so", () => {
  expect(i18n.isInitialized).toBeFalsy();
  expect(translateMessage({ key: "tray.quit" })).toBe("Quit");
  expect(i18n.isInitialized).toBe(true);
  expect(i18n.language).toBe("en");
});
