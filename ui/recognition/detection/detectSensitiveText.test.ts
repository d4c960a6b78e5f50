import { detectSensitiveText } from "./detectSensitiveText";
import type { DetectionSwitches, SensitiveMatch } from "./types";

function found(text: string, switches?: DetectionSwitches): SensitiveMatch[] {
  const result = detectSensitiveText(text, switches);
  if (!result.ok) throw new Error(result.error.key);
  return result.data;
}


describe("detectSensitiveText", () => {
  it.each([
    ["mail jan.kowalski@example.com now", "email", "jan.kowalski@example.com"],
    ["write to (jan©example.com) today", "email", "jan©example.com"],
    ["contact <anna Ⓡ mail.pl>", "email", "anna Ⓡ mail.pl"],
    ["misread jan©examplecom", "email", "jan©examplecom"],
    ["call +48 600 700 800", "phone", "+48 600 700 800"],
    ["due 2024-05-17 paid", "phone", null],
    ["pesel 44051401359", "personal_id", "44051401359"],
    ["pesel 44051401359", "phone", null],
    ["card 4111 1111 1111 1111 ok", "credit_card", "4111 1111 1111 1111"],
    ["card 4111 1111 1111 1112 ok", "credit_card", null],
    ["password: hunter2", "secret", null],
    ["password: hunter22x", "secret", "hunter22x"],
    ["API_KEY = 'abcdefgh12'", "secret", "abcdefgh12"],
    ["key AKIAABCDEFGHIJKLMNOP end", "secret", "AKIAABCDEFGHIJKLMNOP"],
    [`tok ghp_${"a".repeat(36)}`, "secret", `ghp_${"a".repeat(36)}`],
    [`jwt eyJhbGciOiJIUzI1.eyJzdWIiOiIxMjM0.SflKxwRJSMeKKF2QT4`, "secret", "eyJhbGciOiJIUzI1.eyJzdWIiOiIxMjM0.SflKxwRJSMeKKF2QT4"],
    ["IBAN PL61 1090 1014 0000 0712 1981 2874 end", "personal_id", "PL61 1090 1014 0000 0712 1981 2874"],
    ["IBAN DE89 37O4 0044 0532 0130 00", "personal_id", "DE89 37O4 0044 0532 0130 00"],
    ["IBAN DE89370400440532013000 1234", "personal_id", "DE89370400440532013000"],
    ["nip 123-456-32-18", "personal_id", "123-456-32-18"],
    ["ssn 123-45-6789", "personal_id", "123-45-6789"],
    ["vat ATU12345678", "personal_id", "ATU12345678"],
  ])("in %j finds %s %j", (text, kind, value) => {
    const values = found(text)
      .filter((match) => match.kind === kind)
      .map((match) => match.value);
    expect(values).toEqual(value === null ? [] : [value]);
  });

  it("reports the bracketed address with the offsets of the text inside the brackets", () => {
    const text = "write to (jan©example.com) today";
    const [match] = found(text);
    expect(match?.id).toBe("sensitive_1");
    expect(text.slice(match?.start, match?.end)).toBe("jan©example.com");
  });

  it("takes a whole private-key block, across lines, up to the nearest end marker", () => {
    const block = "-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIB\nAAKCAQEA\n-----END RSA PRIVATE KEY-----";
    expect(found(`x ${block} y -----END PRIVATE KEY-----`).map((m) => [m.kind, m.value])).toEqual([["secret", block]]);
  });

  it.each([
    ["autoHideEmail", "email", "a@example.com"],
    ["autoHidePhone", "phone", "+48 600 700 800"],
    ["autoHideCreditCard", "credit_card", "4111 1111 1111 1111"],
    ["autoHideSecrets", "secret", "password=verysecret"],
    ["autoHidePersonalId", "personal_id", "44051401359"],
  ])("with %s off finds no %s", (name, kind, text) => {
    const kinds = (switches?: DetectionSwitches) => found(text, switches).map((match) => match.kind);
    expect(kinds()).toContain(kind);
    expect(kinds({ [name]: false })).not.toContain(kind);
  });

  it("refuses input that is not text", () => {
    expect(detectSensitiveText(42)).toEqual({ ok: false, error: { key: "errors.text_must_be_a_string" } });
  });
});
