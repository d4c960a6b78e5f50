// A screenshot of form-like text with sensitive values of every kind planted in it, rendered with
// ImageMagick and Debian's DejaVu fonts, with the ground truth: which drawn words make up each
// planted value, and whether pattern detection (without AI) is meant to find it.
import { renderTextFixture, type TextFixture, type TruthWord } from "./ocrFixtures";

export interface PlantedValue {
  readonly kind: string;
  readonly value: string;
  /** Whether the patterns must find it; names and addresses are left to the AI step. */
  readonly mustFind: boolean;
}

export interface RedactionCorpus {
  readonly fixture: TextFixture;
  readonly planted: readonly (PlantedValue & { readonly words: readonly TruthWord[] })[];
  /** Every drawn word that belongs to no planted value. */
  readonly otherWords: readonly TruthWord[];
}

const PLANTED: readonly PlantedValue[] = [
  { kind: "email", value: "jan.kowalski@example.com", mustFind: true },
  { kind: "phone", value: "+48 601 234 567", mustFind: true },
  { kind: "phone", value: "601-234-567", mustFind: true },
  { kind: "card (Luhn)", value: "4111 1111 1111 1111", mustFind: true },
  { kind: "IBAN PL", value: "PL61 1090 1014 0000 0712 1981 2874", mustFind: true },
  { kind: "IBAN DE", value: "DE89 3704 0044 0532 0130 00", mustFind: true },
  { kind: "PESEL", value: "44051401359", mustFind: true },
  { kind: "NIP", value: "123-456-32-18", mustFind: true },
  { kind: "ID card", value: "ABA300000", mustFind: true },
  { kind: "passport-like", value: "EA1234567", mustFind: true },
  { kind: "keyword secret", value: "Tr0ub4dor&3x", mustFind: true },
  { kind: "AWS key", value: "AKIAIOSFODNN7EXAMPLE", mustFind: true },
  { kind: "name (AI only)", value: "Anna Nowak", mustFind: false },
];

const LINES = [
  "Contact: jan.kowalski@example.com or call +48 601 234 567",
  "Office line 601-234-567 from Monday to Friday",
  "Card 4111 1111 1111 1111 expires 08/27",
  "Old card 4111 1111 1111 1112 was declined",
  "IBAN PL61 1090 1014 0000 0712 1981 2874",
  "Konto DE89 3704 0044 0532 0130 00",
  "PESEL 44051401359 NIP 123-456-32-18",
  "Dowod ABA300000 paszport EA1234567",
  "password: Tr0ub4dor&3x",
  "AWS key AKIAIOSFODNN7EXAMPLE",
  "Meeting on 2026-12-15 at 10:30 in room 204",
  "Signed by Anna Nowak, version 1.4.2",
];

/** The drawn words of a value: the first run of consecutive words on one line that spells it. */
function wordsOf(value: string, words: readonly TruthWord[]): TruthWord[] {
  const wanted = value.split(" ");
  for (let start = 0; start + wanted.length <= words.length; start++) {
    const run = words.slice(start, start + wanted.length);
    if (run.every((word, i) => word.text.replace(/[,:]$/, "") === wanted[i] && Math.abs(word.y - (run[0]?.y ?? word.y)) < 12)) return run;
  }
  throw new Error(`planted value not drawn: ${value}`);
}

export async function renderRedactionCorpus(dir: string): Promise<RedactionCorpus> {
  const fixture = await renderTextFixture(dir, "redaction-corpus", { lines: LINES, width: 1000, height: 560, pointSize: 18 });
  const planted = PLANTED.map((value) => ({ ...value, words: wordsOf(value.value, fixture.words) }));
  const plantedWords = new Set(planted.flatMap((value) => value.words));
  return { fixture, planted, otherWords: fixture.words.filter((word) => !plantedWords.has(word)) };
}
