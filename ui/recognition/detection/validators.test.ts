import { hasIbanShape, isCardPlausible, isFormattedNip, isNip, isPassportLike, isPesel, isPhonePlausible, isPolishIdCard, passesLuhn } from "./validators";

describe("check-digit validators", () => {
  it.each([
    [passesLuhn, "4111 1111 1111 1111", true],
    [passesLuhn, "4111 1111 1111 1112", false],
    [passesLuhn, "0000 0000 0000 0000", false],
    [passesLuhn, "79927398713", false],
    [isPesel, "44051401359", true],
    [isPesel, "44051401358", false],
    [isPesel, "44053201354", false],
    [isNip, "123-456-32-18", true],
    [isNip, "1234563219", false],
    [isFormattedNip, "1234-56-78-90", false],
    [isFormattedNip, "123 456 78 90", true],
    [isPolishIdCard, "ABA300000", true],
    [isPolishIdCard, "ABA300001", false],
    [isPassportLike, "AB 1234567", true],
    [isPassportLike, "AB1111111", false],
    [hasIbanShape, "PL61 1090 1014 0000 0712 1981 2874", true],
    [hasIbanShape, "PL61 1090 1014 0000 0712 1981 287", false],
    [hasIbanShape, "DE89 37O4 0044 0532 0130 00", true],
    [hasIbanShape, "ZZ12 3456 7890 1234 5", true],
    [hasIbanShape, "ZZ12 3456 7890", false],
  ] as const)("%o(%s) is %s", (validator, text, expected) => {
    expect(validator(text)).toBe(expected);
  });
});

describe("phone plausibility", () => {
  it.each([
    ["+48 600 700 800", true],
    ["(22) 123 45 67", true],
    ["600700800", false],
    ["6007008001", true],
    ["44051401359", false],
    ["440514 01359", false],
    ["123 456 7890", true],
    ["tel 44051401359 x", false],
    ["123-456-32-18", false],
    ["4111 1111 1111 1111", false],
    ["+1111111111", false],
    ["+1234567890123456", false],
  ])("%s is %s", (text, expected) => {
    expect(isPhonePlausible(text)).toBe(expected);
  });

  it("keeps cards whose digits do not begin with a run of exactly eleven", () => {
    expect(isCardPlausible("4111 1111 1111 1111")).toBe(true);
    expect(isCardPlausible("41111111111 11111")).toBe(false);
  });
});
