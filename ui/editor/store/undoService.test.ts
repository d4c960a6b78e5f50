import { describe, expect, it } from "vitest";
import { UNDO_LIMIT, undoService, type UndoHistory } from "./undoService";

function commitAll(count: number): UndoHistory<number> {
  let history = undoService.createHistory(0);
  for (let n = 1; n <= count; n += 1) history = undoService.commit(history, n);
  return history;
}

function undoAll(history: UndoHistory<number>): UndoHistory<number> {
  let current = history;
  for (;;) {
    const next = undoService.undo(current);
    if (!next.ok) return current;
    current = next.data;
  }
}

describe("undoService", () => {
  it("fifty-one commits keep 50 entries and the first state is out of reach", () => {
    const history = commitAll(UNDO_LIMIT + 1);
    expect(history.past).toHaveLength(50);
    expect(history.past[0]).toBe(1);
    expect(undoAll(history).present).toBe(1);
  });

  it("honours a smaller limit", () => {
    let history = undoService.createHistory("a");
    for (const s of ["b", "c", "d"]) history = undoService.commit(history, s, 2);
    expect(history).toEqual({ past: ["b", "c"], present: "d", future: [] });
  });

  it("a commit after an undo empties future, so redo then fails", () => {
    const undone = undoService.undo(commitAll(3));
    if (!undone.ok) throw new Error("undo failed");
    expect(undone.data).toEqual({ past: [0, 1], present: 2, future: [3] });
    const recommitted = undoService.commit(undone.data, 9);
    expect(recommitted.future).toEqual([]);
    expect(undoService.redo(recommitted)).toEqual({ ok: false, error: { key: "errors.nothing_to_redo" } });
  });

  it("redo is the mirror of undo", () => {
    const history = commitAll(2);
    const undone = undoService.undo(history);
    const redone = undone.ok ? undoService.redo(undone.data) : undone;
    expect(redone).toEqual({ ok: true, data: history });
  });

  it("nothing to undo on a fresh history", () => {
    expect(undoService.undo(undoService.createHistory(0))).toEqual({ ok: false, error: { key: "errors.nothing_to_undo" } });
  });
});
