import { describe, expect, it } from "vitest";
import type { SensitiveMatch } from "../detection/types";
import { kindOfPhrase, phrasesToMatches, type PhraseKindSwitches } from "./phraseMatches";

const allOn: PhraseKindSwitches = { autoHideName: true, autoHideAddress: true, autoHidePersonalId: true };

const match = (id: string, kind: SensitiveMatch["kind"], value: string, start: number): SensitiveMatch => ({
  id,
  kind,
  value,
  start,
  end: start + value.length,
});

describe("phrases to matches", () => {
  it("finds a phrase with single spaces where the text breaks the line, and every occurrence", () => {
    const text = "Bill To Jan\nKowalski, then JAN   kowalski again";
    const matches = phrasesToMatches(["  Jan Kowalski "], text, [], allOn);
    expect(matches).toEqual([
      { id: "ai_match_0", kind: "name", value: "Jan\nKowalski", start: 8, end: 20 },
      { id: "ai_match_1", kind: "name", value: "JAN   kowalski", start: 27, end: 41 },
    ]);
  });

  it("numbers on from the existing matches and skips places already found", () => {
    const text = "Mail jan@example.com or call Anna Nowak; Anna Nowak signs.";
    const existing = [match("email_0", "email", "jan@example.com", 5), match("phone_0", "phone", "Anna Nowak", 29)];
    const matches = phrasesToMatches(["JAN@example.com", "anna nowak", "Anna Nowak"], text, existing, allOn);
    expect(matches).toEqual([{ id: "ai_match_2", kind: "name", value: "Anna Nowak", start: 41, end: 51 }]);
  });

  it("keeps a shorter phrase inside a local match of another value", () => {
    const text = "jan.kowalski@example.com";
    const existing = [match("email_0", "email", text, 0)];
    expect(phrasesToMatches(["kowalski"], text, existing, allOn)).toEqual([
      { id: "ai_match_1", kind: "address", value: "kowalski", start: 4, end: 12 },
    ]);
  });

  it("reads regular-expression characters in a phrase literally", () => {
    const text = "Total (net) $1.5+ paid; Total net $125 paid";
    expect(phrasesToMatches(["(net) $1.5+", "a.*", "[x]"], text, [], allOn).map((m) => m.value)).toEqual(["(net) $1.5+"]);
  });

  it("drops blank phrases and finds nothing for phrases the text lacks", () => {
    expect(phrasesToMatches(["", "   ", "Zofia"], "no such name here", [], allOn)).toEqual([]);
  });
});

describe("the kind of an AI match", () => {
  const namesOnly = { autoHideName: true, autoHideAddress: false, autoHidePersonalId: false };
  const none = { autoHideName: false, autoHideAddress: false, autoHidePersonalId: false };
  it.each<[string, PhraseKindSwitches, string]>([
    ["contact: Jan.K@Example.COM", none, "email"],
    ["ul. Długa 5", namesOnly, "address"],
    ["Main Street 12", namesOnly, "address"],
    ["00-950 Warszawa", namesOnly, "address"],
    ["PESEL 44051401359", namesOnly, "personal_id"],
    ["pl61109010140000071219812874", namesOnly, "personal_id"],
    ["Zoë O’Brien-Łukasiewicz", namesOnly, "name"],
    ["Zoë O’Brien-Łukasiewicz", { ...namesOnly, autoHideName: false }, "custom"],
    ["Jan", namesOnly, "name"],
    ["J. Kowalski", allOn, "name"],
    ["Długa St. 5", namesOnly, "address"],
    ["Stanisław Rdest", namesOnly, "name"],
    ["Invoice 2024/17", allOn, "address"],
    ["Invoice 2024/17", { autoHideName: true, autoHideAddress: false, autoHidePersonalId: true }, "name"],
    ["Invoice 2024/17", { autoHideName: false, autoHideAddress: false, autoHidePersonalId: true }, "personal_id"],
    ["Project Falcon", none, "custom"],
  ])("%s → %s", (value, switches, kind) => {
    expect(kindOfPhrase(value, switches)).toBe(kind);
  });
});
