/**
 * What a page has finished setting up, marked on the document element's `data-ready` attribute
 * for anything driving the page from outside (tests, benchmarks): "standby" once a page loaded
 * ahead of time has asked the shell when to start, "ready" once the page's view listens to the
 * shell's events.
 */
export type PageReadiness = "standby" | "ready";

export function markPageReadiness(readiness: PageReadiness, root: HTMLElement = document.documentElement): void {
  root.dataset.ready = readiness;
}
