import { normalizeLanguageTag, readSystemLanguages, resolveUiLanguage } from "./languages";

describe("normalizeLanguageTag", () => {
  it.each([
    ["en", "en"],
    [" EN ", "en"],
    ["en_GB", "en"],
    ["en-US-x-private", "en"],
    ["pl-PL", null],
    ["english", null],
    ["", null],
    ["  ", null],
  ])("%j → %j", (tag, normalized) => {
    expect(normalizeLanguageTag(tag)).toBe(normalized);
  });
});

describe("resolveUiLanguage", () => {
  it.each([
    ["system", ["pl-PL", "de"], "en"],
    ["system", ["en_US"], "en"],
    ["system", ["pl", "", "en-GB"], "en"],
    ["system", [], "en"],
    ["en", ["pl-PL", "de"], "en"],
    ["fr", ["en"], "en"],
    ["EN", ["en"], "en"],
  ])("%j with system languages %j resolves to %j", (preference, systemLanguages, language) => {
    expect(resolveUiLanguage(preference, systemLanguages)).toBe(language);
  });
});

describe("readSystemLanguages", () => {
  it.each([
    ["the preferred list without empty entries", { languages: ["pl-PL", "", "de"], language: "fr" }, ["pl-PL", "de"]],
    ["the single language when the list is empty", { languages: [], language: "de-AT" }, ["de-AT"]],
    ["nothing when neither is known", { languages: [], language: "" }, []],
    ["nothing from a source that knows nothing", {}, []],
  ])("reads %s", (_case, source, languages) => {
    expect(readSystemLanguages(source)).toEqual(languages);
  });
});
