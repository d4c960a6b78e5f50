import { allHits, hitsFromRunStarts, type Hit } from "./scan";
import { asciiLower, compact, hasIbanShape, ibanDigitFix, normaliseEmail } from "./normalise";
import { ibanLengthFor } from "./ibanLengths";
import { isCardPlausible, isFormattedNip, isNip, isPassportLike, isPesel, isPhonePlausible, digitsOf } from "./validators";
import { switchIsOn, type DetectionSwitches, type SensitiveKind } from "./types";

/** A value found by a text pattern, before it is numbered. */
export interface Found {
  kind: SensitiveKind;
  value: string;
  start: number;
}

const LOCAL = "[a-zA-Z0-9._%+-]";
const LOCAL_LOWER = "[a-z0-9._%+-]";
const BRACKETED = /[[({<]([^[\](){}<>]*)[>)\]}]/;
const BRACKETED_ADDRESS = /^\s*([a-zA-Z0-9._%+-]+\s*[G©Ⓡ]\s*[a-zA-Z0-9.-]+\s*\.\s*[a-zA-Z]{2,})\s*$/d;
/** The longest bracketed text checked for an address: longer than any real e-mail address. */
const MAX_BRACKETED_LENGTH = 320;

const whole = (kind: SensitiveKind, hit: Hit): Found => ({ kind, value: hit.text, start: hit.index });

function bracketedEmails(text: string): Found[] {
  const found: Found[] = [];
  for (const hit of allHits(text, BRACKETED)) {
    const inner = hit.groupText ?? "";
    if (inner.length > MAX_BRACKETED_LENGTH) continue;
    const address = BRACKETED_ADDRESS.exec(inner);
    const span = address?.indices?.[1];
    if (!address?.[1] || !span) continue;
    const value = address[1].trim();
    found.push({ kind: "email", value, start: (hit.groupIndex ?? 0) + span[0] });
  }
  return found;
}

function misreadEmails(text: string): Found[] {
  const body = `${LOCAL_LOWER}+[@G©Ⓡ][a-z0-9][a-z0-9._-]*(?:\\.[a-z]{2,}|[a-z]{2}(?![a-z0-9.]))`;
  return hitsFromRunStarts(asciiLower(text), LOCAL_LOWER, body)
    .map((hit) => ({ kind: "email" as const, value: text.slice(hit.index, hit.index + hit.text.length), start: hit.index }))
    .filter((found) => normaliseEmail(found.value).includes("@"));
}

function emails(text: string): Found[] {
  const plain = hitsFromRunStarts(text, LOCAL, `${LOCAL}+(?:\\s*@\\s*)[a-zA-Z0-9.-]+(?:\\s*\\.\\s*)[a-zA-Z]{2,}`);
  return [...plain.map((hit) => whole("email", hit)), ...bracketedEmails(text), ...misreadEmails(text)];
}

const PHONE = /(?:\+?\d{1,3}[\s.-]?)?(?:\(?\d{2,4}\)?[\s.-]?)?\d{3}[\s.-]?\d{2,4}[\s.-]?\d{2,4}\b/;
const DATE = /^(?:\d{4}[-/.]\d{2}[-/.]\d{2}|\d{2}[-/.]\d{2}[-/.]\d{4})$/;

function phones(text: string): Found[] {
  return allHits(text, PHONE)
    .filter((hit) => {
      const value = hit.text.trim();
      const count = digitsOf(value).length;
      return count >= 7 && count <= 15 && !DATE.test(value) && isPhonePlausible(value);
    })
    .map((hit) => ({ kind: "phone", value: hit.text.trim(), start: hit.index }));
}

function trimmedHit(kind: SensitiveKind, hit: Hit): Found {
  const leading = hit.text.length - hit.text.trimStart().length;
  return { kind, value: hit.text.trim(), start: hit.index + leading };
}

function cards(text: string): Found[] {
  return allHits(text, /\b(?:\d[ -]?){13,19}\b/)
    .map((hit) => trimmedHit("credit_card", hit))
    .filter((found) => isCardPlausible(found.value));
}

const SECRET_PATTERNS: readonly RegExp[] = [
  /\bsk-[A-Za-z0-9_-]{20,}\b/,
  /\bsk-ant-[A-Za-z0-9_-]{20,}/,
  /\bgh[pousr]_[A-Za-z0-9]{36}\b/,
  /\bgithub_pat_[A-Za-z0-9_]{22,}/,
  /\b(?:AKIA|ASIA)[A-Z0-9]{16}\b/,
  /\bAIza[A-Za-z0-9_-]{35}(?![A-Za-z0-9_-])/,
  /\bxox[baprs]-[A-Za-z0-9-]{10,48}/,
  /(?<![A-Za-z0-9_-])eyJ[A-Za-z0-9_-]{10,}\.eyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}/,
];

/** The prefixes that open the vendor key patterns, for picking candidate words. */
export const SECRET_PREFIXES: readonly string[] = ["sk-", "sk-ant-", "ghp_", "gho_", "ghu_", "ghs_", "ghr_", "github_pat_", "AKIA", "ASIA", "AIza", "xoxb-", "xoxa-", "xoxp-", "xoxr-", "xoxs-"];

const PEM_KINDS = "(?:RSA |EC |OPENSSH |DSA )?";
const PEM_BEGIN = new RegExp(`-----BEGIN ${PEM_KINDS}PRIVATE KEY-----`, "g");
const PEM_END = new RegExp(`-----END ${PEM_KINDS}PRIVATE KEY-----`, "g");

/** Private-key blocks, each from a begin marker to the nearest end marker after it. */
function pemBlocks(text: string): Found[] {
  const found: Found[] = [];
  PEM_BEGIN.lastIndex = 0;
  for (let begin = PEM_BEGIN.exec(text); begin; begin = PEM_BEGIN.exec(text)) {
    PEM_END.lastIndex = begin.index + begin[0].length;
    const end = PEM_END.exec(text);
    if (!end) break;
    found.push({ kind: "secret", value: text.slice(begin.index, end.index + end[0].length), start: begin.index });
    PEM_BEGIN.lastIndex = end.index + end[0].length;
  }
  return found;
}

const KEYWORD_SECRET = /\b(?:password|passwd|api_key|apikey|secret_key|private_key|auth_token|bearer)\s*[:=]\s*["']?([^\s"';,]{8,})/i;

function secrets(text: string): Found[] {
  const vendorKeys = SECRET_PATTERNS.flatMap((pattern) => allHits(text, pattern).map((hit) => whole("secret", hit)));
  const keyword = allHits(text, KEYWORD_SECRET).map((hit) => ({
    kind: "secret" as const,
    value: hit.groupText ?? "",
    start: hit.groupIndex ?? hit.index,
  }));
  return [...vendorKeys, ...pemBlocks(text), ...keyword];
}

/** The leading part of an IBAN-like span that has the shape of an IBAN, or null. */
export function ibanPrefix(span: string): string | null {
  const parts = span.split(/[\s-]+/).filter((part) => part !== "");
  for (let k = parts.length; k >= 1; k--) {
    const candidate = parts.slice(0, k).join(" ");
    if (hasIbanShape(candidate)) return candidate;
  }
  const packed = compact(span);
  const length = ibanLengthFor(packed.slice(0, 2));
  if (length === undefined || packed.length <= length) return null;
  let counted = 0;
  for (let i = 0; i < span.length; i++) {
    if (!/[\s|_-]/.test(span[i] ?? "")) counted++;
    if (counted === length) {
      const candidate = span.slice(0, i + 1).trim();
      return hasIbanShape(candidate) ? candidate : null;
    }
  }
  return null;
}

function ibans(text: string): Found[] {
  const fixed = ibanDigitFix(text);
  const found: Found[] = [];
  for (const hit of allHits(fixed, /\b(?:[A-Z]{2}\d{2}(?:[\s-]?[A-Z0-9]{4}){2,7}(?:[\s-]?[A-Z0-9]{1,4})?)\b/i)) {
    const prefix = ibanPrefix(text.slice(hit.index, hit.index + hit.text.length));
    if (prefix === null) continue;
    found.push({ kind: "personal_id", value: text.slice(hit.index, hit.index + prefix.length).trim(), start: hit.index });
  }
  return found;
}

const checked = (pattern: RegExp, test: (value: string) => boolean) => (text: string) =>
  allHits(text, pattern)
    .filter((hit) => test(hit.text))
    .map((hit) => whole("personal_id", hit));

const IDENTIFIER_PASSES: readonly ((text: string) => Found[])[] = [
  ibans,
  checked(/\b\d{11}\b/, isPesel),
  checked(/\b\d{3}(?:[- ]?\d{3}[- ]?\d{2}[- ]?\d{2}|\d{7}|[- ]?\d{2}[- ]?\d{2}[- ]?\d{3})\b/, (v) => isNip(v) || isFormattedNip(v)),
  checked(/\b[A-Z]{2,3}[\s-]?\d{6,8}\b/, isPassportLike),
  checked(/\b[A-Z]{2}[\s-]?\d{7}\b/, () => true),
  checked(/\b(?!000|666|9\d{2})\d{3}-(?!00)\d{2}-(?!0000)\d{4}\b/, () => true),
  checked(
    /\b(?:ATU\d{8}|BE0\d{9}|BG\d{9,10}|CY\d{8}[A-Z]|CZ\d{8,10}|DE\d{9}|DK\d{8}|EE\d{9}|EL\d{9}|ES[A-Z0-9]\d{7}[A-Z0-9]|FI\d{8}|FR[A-Z0-9]{2}\d{9}|HR\d{11}|HU\d{8}|IE\d{7}[A-Z]{1,2}|IT\d{11}|LT\d{9,12}|LU\d{8}|LV\d{11}|MT\d{8}|NL\d{9}B\d{2}|PL\d{10}|PT\d{9}|RO\d{2,10}|SE\d{12}|SI\d{8}|SK\d{10})\b/,
    () => true,
  ),
];

const identifiers = (text: string): Found[] => IDENTIFIER_PASSES.flatMap((pass) => pass(text));

/** The pattern families in the order they run, each under its switch. */
export const PATTERN_FAMILIES: readonly { readonly name: keyof DetectionSwitches; readonly find: (text: string) => Found[] }[] = [
  { name: "autoHideEmail", find: emails },
  { name: "autoHidePhone", find: phones },
  { name: "autoHideCreditCard", find: cards },
  { name: "autoHideSecrets", find: secrets },
  { name: "autoHidePersonalId", find: identifiers },
];

export function findWithPatterns(text: string, switches: DetectionSwitches | undefined): Found[] {
  return PATTERN_FAMILIES.filter((family) => switchIsOn(switches, family.name)).flatMap((family) => family.find(text));
}
