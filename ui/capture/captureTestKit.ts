import type { CoreChannel } from "../services/coreChannel";
import { fakeInvoke } from "../services/fakeInvoke";

type Reply = (args: Record<string, unknown>) => unknown;

/** One thing the fake channel saw: a command with its arguments, an event sent, or a wait. */
export type ChannelCall = readonly [string, unknown];

export interface ScriptedChannel extends CoreChannel {
  readonly calls: ChannelCall[];
  /** The command names (and "emit:…" events, "sleep:…" waits) in the order they happened. */
  names(): string[];
  argsOf(cmd: string): Record<string, unknown> | undefined;
  /** A `sleep` for the services that records its waits among the calls and resolves at once. */
  sleep(ms: number): Promise<void>;
}

export interface ScriptOptions {
  readonly shell?: boolean;
  readonly label?: string;
  /** Events the channel refuses to send, as a broken bridge would. */
  readonly failingEvents?: readonly string[];
}

/**
 * A stand-in for the shell bridge: each command answers from `replies` (a reply function that
 * throws becomes a rejected command, as the core's error texts arrive); unknown commands answer
 * null. Events go to the listeners registered on this channel.
 */
export function scriptedChannel(replies: Record<string, Reply> = {}, options: ScriptOptions = {}): ScriptedChannel {
  const calls: ChannelCall[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const channel: ScriptedChannel = {
    calls,
    names: () => calls.map(([name]) => name),
    argsOf: (cmd) => calls.find(([name]) => name === cmd)?.[1] as Record<string, unknown> | undefined,
    isDesktopShell: () => options.shell ?? true,
    currentWindowLabel: () => options.label ?? "main",
    invoke: fakeInvoke(async (cmd, args = {}) => {
      calls.push([cmd, args]);
      await Promise.resolve();
      const reply = replies[cmd];
      return reply === undefined ? null : reply(args);
    }),
    async emit(event, payload = null) {
      calls.push([`emit:${event}`, payload]);
      if (options.failingEvents?.includes(event)) throw new Error(`The event ${event} could not be sent`);
      for (const handler of listeners.get(event) ?? []) handler(payload);
    },
    async listen<T>(event: string, handler: (payload: T) => void) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      const entry = handler as (payload: unknown) => void;
      set.add(entry);
      return () => void set.delete(entry);
    },
    async sleep(ms) {
      calls.push([`sleep:${ms}`, null]);
    },
  };
  return channel;
}

/** A reply that fails the way the core does: the promise rejects with an Error carrying the text. */
export function rejectWith(text: string): Reply {
  return () => {
    throw new Error(text);
  };
}
