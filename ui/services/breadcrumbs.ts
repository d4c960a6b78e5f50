/**
 * The short trail of recent events that goes into a crash report. Kept in the
 * memory of the page that records it, oldest first, scrubbed as it is recorded.
 */

import { scrubAndCut } from "./scrub";

export const BREADCRUMB_LIMIT = 40;
export const BREADCRUMB_MAX_CHARS = 160;

const trail: string[] = [];

/** The time of day in UTC as HH:MM:SS.mmm. */
function timeOfDay(at: Date): string {
  return at.toISOString().slice(11, 23);
}

function eventText(event: string, detail: string | null | undefined): string {
  const trimmed = detail?.trim() ?? "";
  return trimmed === "" ? event : `${event} ${trimmed}`;
}

/** Records one event with an optional detail; the oldest entry goes once more than 40 are kept. */
export function recordBreadcrumb(event: string, detail?: string | null, at: Date = new Date()): void {
  trail.push(scrubAndCut(`${timeOfDay(at)} ${eventText(event, detail)}`, BREADCRUMB_MAX_CHARS));
  if (trail.length > BREADCRUMB_LIMIT) trail.splice(0, trail.length - BREADCRUMB_LIMIT);
}

/** The recorded entries, oldest first. */
export function listBreadcrumbs(): readonly string[] {
  return [...trail];
}

export function clearBreadcrumbs(): void {
  trail.length = 0;
}
