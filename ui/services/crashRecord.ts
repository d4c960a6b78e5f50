/**
 * The pending crash: at most one, kept in the page's persistent key-value storage so that it
 * survives a restart and reaches the crash window. Version 2 is written; version 1 is still read.
 */

export const PENDING_CRASH_KEY = "quillframe.pendingCrash.v2";
export const LEGACY_PENDING_CRASH_KEY = "quillframe.pendingCrash.v1";

/** The source that marks a failure while rendering the main window's interface. */
export const RENDER_FAILURE_SOURCE = "react.render";
/** The source of a report left by the native core when it crashed. */
export const CORE_CRASH_SOURCE = "core";

const KNOWN_SOURCES = ["error", "unhandledrejection", "manual", RENDER_FAILURE_SOURCE, CORE_CRASH_SOURCE] as const;
export type CrashSource = (typeof KNOWN_SOURCES)[number];

export interface PendingCrash {
  readonly reportId: string;
  readonly errorMessage: string;
  readonly stack: string | null;
  readonly context: string | null;
  readonly source: CrashSource | null;
  readonly name: string | null;
  readonly filename: string | null;
  readonly lineno: number | null;
  readonly colno: number | null;
  readonly occurredAt: string;
}

/** The part of the page's storage the record needs. */
export type CrashStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

export function isCrashSource(value: unknown): value is CrashSource {
  return typeof value === "string" && (KNOWN_SOURCES as readonly string[]).includes(value);
}

/** A random UUID, or "local-<ms>-<hex>" where the engine cannot make one. */
export function newReportId(now: number = Date.now()): string {
  try {
    if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  } catch {
    // an insecure context refuses; fall through
  }
  const hex = Math.floor(Math.random() * 0xffffffff)
    .toString(16)
    .padStart(8, "0");
  return `local-${now}-${hex}`;
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

function numberOrNull(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

/** A stored object as a pending crash, or null when it lacks a text `reportId` and `errorMessage`. */
export function pendingCrashFromStored(value: unknown, now: () => Date = () => new Date()): PendingCrash | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  if (typeof record.reportId !== "string" || typeof record.errorMessage !== "string") return null;
  return {
    reportId: record.reportId,
    errorMessage: record.errorMessage,
    stack: textOrNull(record.stack),
    context: textOrNull(record.context),
    source: isCrashSource(record.source) ? record.source : null,
    name: textOrNull(record.name),
    filename: textOrNull(record.filename),
    lineno: numberOrNull(record.lineno),
    colno: numberOrNull(record.colno),
    occurredAt: typeof record.occurredAt === "string" ? record.occurredAt : now().toISOString(),
  };
}

function readKey(storage: CrashStorage, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

/** The stored pending crash (v2, else v1); a corrupt or unreadable value is none. */
export function readPendingCrash(storage: CrashStorage | undefined = pageStorage()): PendingCrash | null {
  if (storage === undefined) return null;
  const text = readKey(storage, PENDING_CRASH_KEY) ?? readKey(storage, LEGACY_PENDING_CRASH_KEY);
  if (text === null) return null;
  try {
    return pendingCrashFromStored(JSON.parse(text));
  } catch {
    return null;
  }
}

/** Stores the crash under the v2 key and drops v1; without a crash, drops both. Failures are ignored. */
export function writePendingCrash(crash: PendingCrash | null, storage: CrashStorage | undefined = pageStorage()): void {
  if (storage === undefined) return;
  try {
    if (crash === null) {
      storage.removeItem(PENDING_CRASH_KEY);
    } else {
      storage.setItem(PENDING_CRASH_KEY, JSON.stringify(crash));
    }
    storage.removeItem(LEGACY_PENDING_CRASH_KEY);
  } catch {
    // A full or blocked storage loses the record; crash handling itself must not fail.
  }
}

export function clearPendingCrash(storage: CrashStorage | undefined = pageStorage()): void {
  writePendingCrash(null, storage);
}

function pageStorage(): CrashStorage | undefined {
  try {
    return globalThis.localStorage as Storage | undefined;
  } catch {
    return undefined;
  }
}
