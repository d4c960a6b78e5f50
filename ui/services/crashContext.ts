/**
 * The context text of a crash report: facts about the page's environment and, through the
 * provider the main window registers, about its state, then the breadcrumb trail.
 */

import { listBreadcrumbs } from "./breadcrumbs";
import { scrubAndCut } from "./scrub";

export const CONTEXT_MAX_CHARS = 12000;
export const CONTEXT_VALUE_MAX_CHARS = 200;

export type ContextFacts = Readonly<Record<string, unknown>>;
export type ContextProvider = () => ContextFacts;

let provider: ContextProvider | null = null;

/** Registers the main window's provider; the function returned removes it again. */
export function setCrashContextProvider(next: ContextProvider): () => void {
  provider = next;
  return () => {
    if (provider === next) provider = null;
  };
}

function size(width: unknown, height: unknown): string | undefined {
  return typeof width === "number" && typeof height === "number" ? `${width}x${height}` : undefined;
}

interface EngineMemory {
  usedJSHeapSize?: number;
  jsHeapSizeLimit?: number;
}

/** What Vite states about the build; absent where the code does not run from a Vite build. */
const buildEnv = (import.meta as ImportMeta & { env?: { MODE?: string; PROD?: boolean } }).env;

/** The facts of the page's environment, in the order they are written. */
export function environmentFacts(scope: typeof globalThis = globalThis): ContextFacts {
  const nav = scope.navigator as (Navigator & { deviceMemory?: number }) | undefined;
  const screen = scope.screen as Screen | undefined;
  const memory = (scope.performance as (Performance & { memory?: EngineMemory }) | undefined)?.memory;
  const megabytes = (bytes: number | undefined) => (typeof bytes === "number" ? Math.round(bytes / (1024 * 1024)) : undefined);
  return {
    buildMode: buildEnv?.MODE,
    production: buildEnv?.PROD,
    href: scope.location?.href,
    language: nav?.language,
    languages: nav?.languages?.slice(0, 5).join(","),
    timezone: Intl.DateTimeFormat().resolvedOptions().timeZone,
    online: nav?.onLine,
    hardwareConcurrency: nav?.hardwareConcurrency,
    deviceMemory: nav?.deviceMemory,
    worker: typeof scope.Worker === "function",
    offscreenCanvas: typeof scope.OffscreenCanvas === "function",
    createImageBitmap: typeof scope.createImageBitmap === "function",
    crossOriginIsolated: scope.crossOriginIsolated,
    innerSize: size(scope.innerWidth, scope.innerHeight),
    screen: size(screen?.width, screen?.height),
    screenAvail: size(screen?.availWidth, screen?.availHeight),
    devicePixelRatio: scope.devicePixelRatio,
    colorDepth: screen?.colorDepth,
    jsHeapUsedMb: megabytes(memory?.usedJSHeapSize),
    jsHeapLimitMb: megabytes(memory?.jsHeapSizeLimit),
  };
}

function factValue(value: unknown): string {
  if (value === null) return "null";
  if (typeof value === "string") return scrubAndCut(value, CONTEXT_VALUE_MAX_CHARS);
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  let json: string | undefined;
  try {
    json = JSON.stringify(value);
  } catch {
    json = undefined;
  }
  return scrubAndCut(json ?? String(value), CONTEXT_VALUE_MAX_CHARS);
}

function providerFacts(): ContextFacts {
  if (provider === null) return {};
  try {
    return provider();
  } catch {
    return { appContextError: true };
  }
}

/** The context text, or null when it would be empty. */
export function buildCrashContext(environment: ContextFacts = environmentFacts(), trail: readonly string[] = listBreadcrumbs()): string | null {
  const facts = { ...environment, ...providerFacts() };
  const lines = Object.entries(facts)
    .filter(([, value]) => value !== undefined)
    .map(([name, value]) => `${name}: ${factValue(value)}`);
  const sections = [["--- Context ---", ...lines].join("\n")];
  if (trail.length > 0) sections.push(["--- Breadcrumbs ---", ...trail].join("\n"));
  const text = scrubAndCut(sections.join("\n\n"), CONTEXT_MAX_CHARS);
  return text.trim() === "" ? null : text;
}
