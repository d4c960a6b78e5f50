/** The report text shown in the crash window, and the request body sent to the crash service. */

import type { PendingCrash } from "./crashRecord";
import { scrubAndCut } from "./scrub";

export const REPORT_MAX_CHARS = 20000;
const WEBVIEW_MAX_CHARS = 128;

function headline(crash: PendingCrash): string {
  const { name, errorMessage } = crash;
  return name !== null && name !== "" && !errorMessage.startsWith(name) ? `${name}: ${errorMessage}` : errorMessage;
}

function location(crash: PendingCrash): string | null {
  const { filename, lineno, colno } = crash;
  if (filename !== null && filename !== "") {
    return `Location: ${[filename, lineno, colno].filter((part) => part !== null).join(":")}`;
  }
  if (lineno === null) return null;
  return `Location: line ${lineno}${colno === null ? "" : `:${colno}`}`;
}

export function crashReportText(crash: PendingCrash): string {
  const lines = [headline(crash)];
  if (crash.source !== null) lines.push(`Source: ${crash.source}`);
  const where = location(crash);
  if (where !== null) lines.push(where);
  if (crash.stack !== null && crash.stack !== "") lines.push("", "--- Stack ---", crash.stack);
  if (crash.context !== null && crash.context !== "") lines.push("", crash.context);
  return lines.join("\n");
}

/** What the report says about the machine, from the web view. */
export interface ReportEnvironment {
  readonly appVersion: string;
  readonly userAgent: string;
  readonly screenWidth: number;
  readonly screenHeight: number;
}

export interface CrashReportBody {
  report_id: string;
  app_version: string;
  os: string;
  arch: string;
  webview: string;
  monitor_count: number;
  primary_resolution: string;
  error_message: string;
  stack: string;
  occurred_at: string;
}

function osFrom(userAgent: string): string {
  const agent = userAgent.toLowerCase();
  if (agent.includes("windows")) return "windows";
  if (agent.includes("mac")) return "darwin";
  if (agent.includes("linux")) return "linux";
  return "unknown";
}

function archFrom(userAgent: string): string {
  const agent = userAgent.toLowerCase();
  return agent.includes("aarch64") || agent.includes("arm64") ? "aarch64" : "x86_64";
}

export function crashReportBody(crash: PendingCrash, environment: ReportEnvironment): CrashReportBody {
  return {
    report_id: crash.reportId,
    app_version: environment.appVersion,
    os: osFrom(environment.userAgent),
    arch: archFrom(environment.userAgent),
    webview: environment.userAgent.slice(0, WEBVIEW_MAX_CHARS),
    monitor_count: 1,
    primary_resolution: `${environment.screenWidth}x${environment.screenHeight}`,
    error_message: crash.errorMessage,
    stack: scrubAndCut(crashReportText(crash), REPORT_MAX_CHARS),
    occurred_at: crash.occurredAt,
  };
}
