/**
 * Records crashes: from an explicit call, from the page's uncaught errors and unhandled
 * rejections, and from a failure while rendering the main view. Each recording replaces the
 * stored pending crash; the handlers then open the crash window.
 */

import { recordBreadcrumb } from "./breadcrumbs";
import { buildCrashContext } from "./crashContext";
import {
  newReportId,
  RENDER_FAILURE_SOURCE,
  writePendingCrash,
  type CrashSource,
  type CrashStorage,
  type PendingCrash,
} from "./crashRecord";
import { scrubAndCut } from "./scrub";

const MESSAGE_MAX_CHARS = 1000;
const STACK_MAX_CHARS = 20000;
const NAME_MAX_CHARS = 120;
const FILENAME_MAX_CHARS = 500;

export interface CrashDetails {
  readonly source?: CrashSource;
  readonly name?: string | null;
  readonly filename?: string | null;
  readonly lineno?: number | null;
  readonly colno?: number | null;
}

export interface RecordOptions {
  readonly storage?: CrashStorage;
  readonly now?: Date;
  readonly context?: () => string | null;
}

function scrubbedOrNull(text: string | null | undefined, max: number): string | null {
  return typeof text === "string" ? scrubAndCut(text, max) : null;
}

function finiteOrNull(value: number | null | undefined): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

/** Builds the pending crash, stores it in place of any earlier one, and returns it. */
export function recordCrash(message: string, stack: string | null, details: CrashDetails = {}, options: RecordOptions = {}): PendingCrash {
  const source = details.source ?? "manual";
  const now = options.now ?? new Date();
  recordBreadcrumb("crash.recorded", source, now);
  const crash: PendingCrash = {
    reportId: newReportId(now.getTime()),
    errorMessage: scrubAndCut(message, MESSAGE_MAX_CHARS),
    stack: scrubbedOrNull(stack, STACK_MAX_CHARS),
    context: (options.context ?? buildCrashContext)(),
    source,
    name: scrubbedOrNull(details.name, NAME_MAX_CHARS),
    filename: scrubbedOrNull(details.filename, FILENAME_MAX_CHARS),
    lineno: finiteOrNull(details.lineno),
    colno: finiteOrNull(details.colno),
    occurredAt: now.toISOString(),
  };
  writePendingCrash(crash, options.storage);
  return crash;
}

/** The fields a crash is recorded from. */
export interface CrashInput {
  readonly message: string;
  readonly stack: string | null;
  readonly details: CrashDetails;
}

function errorStack(error: unknown): string | null {
  return error instanceof Error && typeof error.stack === "string" ? error.stack : null;
}

function errorName(error: unknown): string | null {
  return error instanceof Error ? error.name : null;
}

function nonBlank(text: unknown): string | undefined {
  return typeof text === "string" && text.trim() !== "" ? text : undefined;
}

/** An uncaught error event. */
export function crashFromErrorEvent(event: Pick<ErrorEvent, "message" | "error" | "filename" | "lineno" | "colno">): CrashInput {
  const error: unknown = event.error;
  const message = nonBlank(event.message) ?? (error instanceof Error ? nonBlank(error.message) : undefined) ?? "Unhandled error";
  return {
    message,
    stack: errorStack(error),
    details: {
      source: "error",
      name: errorName(error),
      filename: nonBlank(event.filename) ?? null,
      lineno: finiteOrNull(event.lineno),
      colno: finiteOrNull(event.colno),
    },
  };
}

function rejectionMessage(reason: unknown): string {
  if (reason instanceof Error) return nonBlank(reason.message) ?? nonBlank(reason.name) ?? "Unhandled rejection";
  if (reason === undefined) return "Unhandled rejection (undefined)";
  if (reason === null) return "Unhandled rejection (null)";
  if (typeof reason === "string") return nonBlank(reason) ?? reason;
  if (typeof reason === "object") {
    try {
      const json = JSON.stringify(reason);
      if (typeof json === "string") return json.slice(0, MESSAGE_MAX_CHARS);
    } catch {
      // a cycle or a throwing getter
    }
    return Object.prototype.toString.call(reason);
  }
  return String(reason as string | number | boolean | bigint | symbol);
}

/** The reason of an unhandled promise rejection. */
export function crashFromRejection(reason: unknown): CrashInput {
  return {
    message: rejectionMessage(reason),
    stack: errorStack(reason),
    details: { source: "unhandledrejection", name: errorName(reason) },
  };
}

/** A failure while rendering the main view, with the component stack the renderer reports. */
export function crashFromRenderFailure(error: unknown, componentStack: string | null | undefined): CrashInput {
  const stackParts = [errorStack(error), componentStack ?? null].filter((part): part is string => part !== null && part !== "");
  return {
    message: (error instanceof Error ? nonBlank(error.message) : undefined) ?? "Render error",
    stack: stackParts.length > 0 ? stackParts.join("\n") : null,
    details: { source: RENDER_FAILURE_SOURCE, name: (error instanceof Error ? nonBlank(error.name) : undefined) ?? "Error" },
  };
}

export function recordCrashInput(input: CrashInput, options?: RecordOptions): PendingCrash {
  return recordCrash(input.message, input.stack, input.details, options);
}

type CrashTarget = Pick<Window, "addEventListener" | "removeEventListener">;

/**
 * Installs the page-wide handlers for uncaught errors and unhandled rejections: each records the
 * crash, then calls `openCrashWindow`. Returns the function that removes them.
 */
export function installCrashHandlers(openCrashWindow: () => Promise<void>, target: CrashTarget = window): () => void {
  const report = (input: CrashInput) => {
    try {
      recordCrashInput(input);
    } catch (error) {
      console.error("quillframe: recording a crash failed", error);
    }
    void openCrashWindow().catch(() => undefined);
  };
  const onError = (event: ErrorEvent) => report(crashFromErrorEvent(event));
  const onRejection = (event: PromiseRejectionEvent) => report(crashFromRejection(event.reason));
  target.addEventListener("error", onError);
  target.addEventListener("unhandledrejection", onRejection);
  return () => {
    target.removeEventListener("error", onError);
    target.removeEventListener("unhandledrejection", onRejection);
  };
}
