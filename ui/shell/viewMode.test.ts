import { viewModeFromSearch } from "./viewMode";

describe("viewModeFromSearch", () => {
  it.each([
    ["?mode=overlay", "overlay"],
    ["?mode=crash&label=crash-report", "crash"],
    ["?label=main", "main"],
    ["", "main"],
    ["?mode=OVERLAY", "main"],
    ["?mode=settings", "main"],
  ])("reads %j as the %s view", (search, mode) => {
    expect(viewModeFromSearch(search)).toBe(mode);
  });
});
