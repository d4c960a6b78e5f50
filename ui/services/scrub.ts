/**
 * Removes what must never leave the machine from a text bound for a crash report
 * or a breadcrumb: user names in home-folder paths, the shell's page host, and
 * anything shaped like a secret (keys, tokens, passwords, credentials in
 * addresses, embedded images as data URLs).
 */

const REDACTED = "<redacted>";

/** The host the desktop shell serves its pages from, and the neutral name that replaces it. */
const SHELL_ORIGIN = /quillframe:\/\/app(?=[/:?#\s)]|$)/gi;
const NEUTRAL_ORIGIN = "quillframe://quillframe.localhost";

const USER_FOLDERS: readonly [RegExp, string][] = [
  [/\/home\/[^/\s]+/gi, "/home/<user>"],
  [/\/Users\/[^/\s]+/gi, "/Users/<user>"],
  [/C:\\Users\\[^\\/\s]+/gi, "C:\\Users\\<user>"],
  [/\\Users\\[^\\/\s]+/gi, "\\Users\\<user>"],
];

const SECRET_SHAPES: readonly [RegExp, string][] = [
  [/-----BEGIN [A-Z0-9 ]*PRIVATE KEY-----[\s\S]*?(?:-----END [A-Z0-9 ]*PRIVATE KEY-----|$)/g, "<private key>"],
  [/\bdata:([\w.+-]+\/[\w.+-]+)?(;[\w-]+=[\w.-]+)*;base64,[A-Za-z0-9+/=]*/gi, `data:$1;base64,${REDACTED}`],
  [/\b([a-z][a-z0-9+.-]*:\/\/)[^\s/@:]+:[^\s/@]+@/gi, `$1${REDACTED}@`],
  [/\b(Bearer|Basic|Token)\s+[A-Za-z0-9._~+/=-]{8,}/gi, `$1 ${REDACTED}`],
  [
    /\b([\w-]*(?:password|passwd|passphrase|secret|token|api[_-]?key|access[_-]?key|private[_-]?key|credentials?|authorization)[\w-]*)(["']?\s*[:=]\s*["']?)(?!(?:Bearer|Basic|Token)\s)([^\s"'&,;]{3,})/gi,
    `$1$2${REDACTED}`,
  ],
  [/\b(?:AKIA|ASIA)[0-9A-Z]{16}\b/g, REDACTED],
  [/\bgh[pousr]_[A-Za-z0-9]{20,}/g, REDACTED],
  [/\bgithub_pat_[A-Za-z0-9_]{20,}/g, REDACTED],
  [/\bxox[abprs]-[A-Za-z0-9-]{10,}/g, REDACTED],
  [/\bsk-[A-Za-z0-9_-]{16,}/g, REDACTED],
  [/\bAIza[0-9A-Za-z_-]{30,}/g, REDACTED],
  [/\beyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}/g, REDACTED],
];

/**
 * A run this long of key-like characters is treated as a key when it mixes digits with
 * letters of both cases, or is all hexadecimal. "/" ends a run, so that paths stay readable.
 */
const LONG_KEY = /[A-Za-z0-9+=_-]{32,}/g;

function redactLongKey(run: string): string {
  const mixed = /[a-z]/.test(run) && /[A-Z]/.test(run) && /[0-9]/.test(run);
  const hex = /^[0-9a-f]+$/i.test(run) && /[0-9]/.test(run);
  return mixed || hex ? REDACTED : run;
}

export function scrubText(text: string): string {
  let out = text;
  for (const [pattern, replacement] of USER_FOLDERS) out = out.replace(pattern, replacement);
  out = out.replace(SHELL_ORIGIN, NEUTRAL_ORIGIN);
  for (const [pattern, replacement] of SECRET_SHAPES) out = out.replace(pattern, replacement);
  return out.replace(LONG_KEY, redactLongKey);
}

/** The first `max` characters of a text. */
export function cut(text: string, max: number): string {
  return text.length <= max ? text : text.slice(0, max);
}

/** Scrubs, then cuts to `max` characters. */
export function scrubAndCut(text: string, max: number): string {
  return cut(scrubText(text), max);
}
