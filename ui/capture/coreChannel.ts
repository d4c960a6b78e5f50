import { currentWindowLabel, emit, invoke, isDesktopShell, listen, type EventHandler, type UnlistenFn } from "../services/bridge";

/**
 * The part of the shell bridge the capture services use. The page's real bridge is the
 * default; tests hand in a scripted one and read back the calls it received.
 */
export interface CoreChannel {
  isDesktopShell(): boolean;
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  emit(event: string, payload?: unknown): Promise<void>;
  listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<UnlistenFn>;
  currentWindowLabel(): string;
}

export const pageChannel: CoreChannel = { isDesktopShell, invoke, emit, listen, currentWindowLabel };
