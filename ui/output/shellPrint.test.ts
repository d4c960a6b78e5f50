import type { EventHandler } from "../services/coreChannel";
import { fakeInvoke, type ScriptedReply } from "../services/fakeInvoke";
import { PRINT_FINISHED_EVENT, printInShell } from "./shellPrint";

const IMAGE = "data:image/png;base64,iVBORw0KGgo=";

/** A core that answers `print_png` from `reply` and can deliver "print-finished" later. */
function fakeCore(reply: ScriptedReply) {
  const calls: Array<[string, Record<string, unknown> | undefined]> = [];
  const handlers = new Set<EventHandler>();
  const channel = {
    invoke: fakeInvoke((cmd, args) => {
      calls.push([cmd, args]);
      return reply(cmd, args);
    }),
    listen: async <T>(event: string, handler: EventHandler<T>) => {
      expect(event).toBe(PRINT_FINISHED_EVENT);
      handlers.add(handler as EventHandler);
      return () => void handlers.delete(handler as EventHandler);
    },
  };
  const finish = (payload: unknown) => [...handlers].forEach((handler) => handler(payload));
  return { channel, calls, handlers, finish };
}

describe("printInShell", () => {
  it("sends the payload without its data-URL prefix and reports the shown dialog's end", async () => {
    const core = fakeCore(() => ({ dialog: "shown" }));
    const started = await printInShell(IMAGE, core.channel);

    expect(core.calls).toEqual([["print_png", { pngBase64: "iVBORw0KGgo=" }]]);
    if (!started.ok || started.data.finished === null) throw new Error("expected a shown dialog");
    expect(started.data.dialog).toBe("shown");
    core.finish({ outcome: "cancelled" });
    expect(await started.data.finished).toEqual({ outcome: "cancelled" });
    expect(core.handlers.size).toBe(0);
  });

  it.each([
    ["a dialog that ended before showing", () => ({ dialog: "cancelled" }), { ok: true, data: { dialog: "cancelled", finished: null } }],
    ["a refusal", () => Promise.reject(new Error("Print failed: the image could not be read (bad header)")), { ok: false, error: { key: "Print failed: the image could not be read (bad header)" } }],
    ["a reply it cannot read", () => "ok", { ok: false, error: { key: "Print failed: the print dialog did not report back" } }],
  ])("reports %s, never an opened dialog, and stops listening", async (_case, reply, expected) => {
    const core = fakeCore(reply);
    expect(await printInShell(IMAGE, core.channel)).toEqual(expected);
    expect(core.handlers.size).toBe(0);
  });

  it("asks nothing of the core for an empty image", async () => {
    const core = fakeCore(() => ({ dialog: "shown" }));
    expect(await printInShell("data:image/png;base64,", core.channel)).toEqual({ ok: false, error: { key: "status.nothing_to_print" } });
    expect(core.calls).toEqual([]);
  });
});
