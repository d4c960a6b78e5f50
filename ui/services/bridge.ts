/**
 * The only module that talks to the native core's WebKit message bridge.
 *
 * Requests go out as `{token, label, cmd, args}` through the "quillframe" script
 * message handler and resolve with the core's JSON reply, or reject with an Error
 * whose message is the core's error text. Events from the core arrive through
 * `window.__quillframeEvent`, which the core calls with the event name and payload.
 */

import type { CommandResult, Invoke } from "./commands";

export type EventHandler<T = unknown> = (payload: T) => void;
export type UnlistenFn = () => void;

interface BridgeHandle {
  postMessage(message: unknown): Promise<unknown>;
}

interface BridgeGlobals {
  webkit?: { messageHandlers?: Record<string, BridgeHandle | undefined> };
  __QUILLFRAME_BRIDGE__?: { token: string };
  __quillframeEvent?: (name: string, payload: unknown) => void;
}

const SHELL_UNAVAILABLE = "The Quillframe desktop shell is not available";

function globals(): BridgeGlobals {
  return (typeof window === "undefined" ? {} : window) as unknown as BridgeGlobals;
}

function handle(): BridgeHandle | undefined {
  return globals().webkit?.messageHandlers?.quillframe;
}

/** True when the page runs inside the Quillframe desktop shell (not a plain browser). */
export function isDesktopShell(): boolean {
  return handle() !== undefined && globals().__QUILLFRAME_BRIDGE__ !== undefined;
}

/** The label of the window this page lives in ("main", "capture-overlay", "crash-report"). */
export function currentWindowLabel(): string {
  if (typeof window === "undefined") return "main";
  return new URLSearchParams(window.location.search).get("label") ?? "main";
}

/** Sends one command (or `plugin:family|name` service call) to the core. */
export const invoke: Invoke = async (cmd, ...args) => {
  const bridge = handle();
  const token = globals().__QUILLFRAME_BRIDGE__?.token;
  if (bridge === undefined || token === undefined) throw new Error(SHELL_UNAVAILABLE);
  const reply = await bridge.postMessage({ token, label: currentWindowLabel(), cmd, args: args[0] ?? {} });
  // The reply's shape is the core's side of the contract in ./commands.
  return reply as CommandResult<typeof cmd>;
};

const listeners = new Map<string, Set<EventHandler>>();

function dispatchEvent(name: string, payload: unknown): void {
  const handlers = listeners.get(name);
  if (handlers === undefined) return;
  for (const handler of [...handlers]) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`quillframe: handler for "${name}" failed`, error);
    }
  }
}

if (typeof window !== "undefined") globals().__quillframeEvent = dispatchEvent;

/** Subscribes to a named event sent to every window; resolves with the function that unsubscribes. */
export async function listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const set = listeners.get(event) ?? new Set<EventHandler>();
  listeners.set(event, set);
  const entry = handler as EventHandler;
  set.add(entry);
  return () => {
    set.delete(entry);
  };
}

/** Sends a named event to every window (this one included). Outside the shell it only reaches this page. */
export async function emit(event: string, payload: unknown = null): Promise<void> {
  if (!isDesktopShell()) {
    dispatchEvent(event, payload);
    return;
  }
  await invoke("plugin:event|emit", { event, payload });
}
