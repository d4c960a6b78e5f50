/** The system prompt that asks a model for the phrases to redact. */

import type { AiCriteria } from "./aiTypes";

const CRITERIA_LINES: readonly (readonly [keyof Omit<AiCriteria, "customRules">, string])[] = [
  ["autoHideName", "- Full names, first names, and last names of individuals"],
  ["autoHideAddress", "- Physical and company addresses (street names, house/flat numbers, zip codes, cities)"],
  ["autoHideCreditCard", "- Credit and debit card numbers"],
  ["autoHideSecrets", "- Credentials, passwords, API keys, authentication tokens, private keys"],
  [
    "autoHidePersonalId",
    "- National and EU identification / financial numbers (PESEL, NIP, VAT ID, IBAN, SSN, REGON, ID cards, passports)",
  ],
];

const ANY_SENSITIVE = "- Any sensitive personal or confidential information";

function criteriaLines(criteria: AiCriteria): string[] {
  const lines = CRITERIA_LINES.filter(([name]) => criteria[name]).map(([, line]) => line);
  const rules = criteria.customRules.trim();
  if (rules !== "") lines.push(`- Custom user rules: ${rules}`);
  return lines.length > 0 ? lines : [ANY_SENSITIVE];
}

export function buildRedactionPrompt(criteria: AiCriteria): string {
  return [
    "You are a privacy protection assistant. You will be given text extracted from a screenshot via OCR.",
    "Your task is to return a list of exact words or phrases from the text that must be redacted based on the following criteria:",
    ...criteriaLines(criteria),
    "",
    "Critical rules:",
    "1. Copy each phrase EXACTLY as it appears in the OCR text (same spelling, accents, punctuation, and casing).",
    "2. Prefer the shortest phrase that still identifies the sensitive value (full name, full address line, ID number) - not the entire paragraph.",
    '3. Do not invent, translate, normalize, or "fix" values that are not present in the OCR text.',
    '4. Do not redact labels alone (e.g. "Bill To", "Email", "Phone", "VAT No.", "Address") - redact the values next to them.',
    "5. Include every distinct sensitive value that matches the criteria.",
    "",
    "Return your answer EXCLUSIVELY as a JSON object with this exact structure:",
    "{",
    '  "redact": ["phrase 1", "phrase 2"]',
    "}",
    "Do not add any explanation, commentary, or markdown code formatting. Return only valid JSON.",
  ].join("\n");
}
