/** Sends the pending crash to the crash service and clears it once the service has taken it. */

import { crashReportBody, type ReportEnvironment } from "./crashReportText";
import { clearPendingCrash, readPendingCrash, type CrashStorage } from "./crashRecord";
import { fail, ok, type Result } from "./result";

/** A reply of the HTTP client: the status and the body read as JSON (or the text when it is not JSON). */
export interface HttpReply {
  readonly status: number;
  readonly body: unknown;
}

export interface HttpRequest {
  readonly method: "POST";
  readonly headers: Readonly<Record<string, string>>;
  readonly body: string;
}

/** The program's HTTP client; it rejects with a message when the request cannot be made. */
export type HttpPost = (url: string, request: HttpRequest) => Promise<HttpReply>;

export interface CrashSendDeps {
  readonly post: HttpPost;
  /** The crash service's base address. */
  readonly serviceUrl: string;
  readonly environment: ReportEnvironment;
  readonly storage?: CrashStorage;
}

interface ServiceReply {
  ok?: unknown;
  data?: unknown;
  error?: unknown;
}

function replyError(reply: HttpReply): string | null {
  const body = (typeof reply.body === "object" && reply.body !== null ? reply.body : {}) as ServiceReply;
  const success = reply.status >= 200 && reply.status < 300 && body.ok === true && body.data !== undefined;
  if (success) return null;
  return typeof body.error === "string" && body.error !== "" ? body.error : `Crash report API error (${reply.status})`;
}

function thrownMessage(error: unknown): string {
  if (error instanceof Error && error.message !== "") return error.message;
  if (typeof error === "string" && error !== "") return error;
  return "Crash report request failed";
}

export function crashReportsUrl(serviceUrl: string): string {
  return `${serviceUrl.replace(/\/+$/, "")}/crash-reports`;
}

export async function sendPendingCrash(deps: CrashSendDeps): Promise<Result<void>> {
  const crash = readPendingCrash(deps.storage);
  if (crash === null) return fail("errors.crash_report_not_found");
  const request: HttpRequest = {
    method: "POST",
    headers: { "Content-Type": "application/json", Accept: "application/json" },
    body: JSON.stringify(crashReportBody(crash, deps.environment)),
  };
  let reply: HttpReply;
  try {
    reply = await deps.post(crashReportsUrl(deps.serviceUrl), request);
  } catch (error) {
    return fail(thrownMessage(error));
  }
  const error = replyError(reply);
  if (error !== null) return fail(error);
  clearPendingCrash(deps.storage);
  return ok(undefined);
}
