import type { Invoke } from "./commands";
import { currentWindowLabel, emit, invoke, isDesktopShell, listen, type EventHandler, type UnlistenFn } from "./bridge";

export type { EventHandler, UnlistenFn } from "./bridge";

/**
 * The core as the features see it: commands, events and the page's own window. The page's real
 * bridge is the default; tests hand in a scripted one and read back the calls it received.
 */
export interface CoreChannel {
  isDesktopShell(): boolean;
  invoke: Invoke;
  emit(event: string, payload?: unknown): Promise<void>;
  listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<UnlistenFn>;
  currentWindowLabel(): string;
}

export const pageChannel: CoreChannel = { isDesktopShell, invoke, emit, listen, currentWindowLabel };
