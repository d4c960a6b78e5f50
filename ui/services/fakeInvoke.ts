import type { CommandName, Invoke } from "./commands";

/** A scripted reply for a test: any value, or a promise of one; a throw becomes a rejected command. */
export type ScriptedReply = (cmd: CommandName, args?: Record<string, unknown>) => unknown;

/**
 * An `invoke` for tests that answers from `reply`. The reply's shape is the test's to choose, so
 * a test can also hand the feature the malformed answers a broken core might send.
 */
export function fakeInvoke(reply: ScriptedReply): Invoke {
  const invoke = async (cmd: CommandName, ...args: [Record<string, unknown>?]) => reply(cmd, ...args);
  return invoke as Invoke;
}
