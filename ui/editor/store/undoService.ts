import { fail, ok, type Result } from "../../services/result";
import type { EditorSnapshot } from "./editorSnapshot";

export const UNDO_LIMIT = 50;

/** `past` is oldest first; `future` holds the next redo first. Snapshots are shared, never copied. */
export interface UndoHistory<S = EditorSnapshot> {
  readonly past: readonly S[];
  readonly present: S;
  readonly future: readonly S[];
}

function createHistory<S>(snapshot: S): UndoHistory<S> {
  return { past: [], present: snapshot, future: [] };
}

/** Makes `snapshot` the present; the oldest entries beyond `limit` are dropped and redo is lost. */
function commit<S>(history: UndoHistory<S>, snapshot: S, limit: number = UNDO_LIMIT): UndoHistory<S> {
  const past = [...history.past, history.present];
  return { past: past.length > limit ? past.slice(past.length - limit) : past, present: snapshot, future: [] };
}

function undo<S>(history: UndoHistory<S>): Result<UndoHistory<S>> {
  const previous = history.past.at(-1);
  if (previous === undefined) return fail("errors.nothing_to_undo");
  return ok({ past: history.past.slice(0, -1), present: previous, future: [history.present, ...history.future] });
}

function redo<S>(history: UndoHistory<S>): Result<UndoHistory<S>> {
  const [next, ...rest] = history.future;
  if (next === undefined) return fail("errors.nothing_to_redo");
  return ok({ past: [...history.past, history.present], present: next, future: rest });
}

export const undoService = { createHistory, commit, undo, redo };
