import { useState } from "react";
import { useStore } from "zustand";
import type { EditorStoreApi } from "../editor/store/editorStoreTypes";
import type { HistoryEntry } from "../editor/store/ports";
import { formatUserMessage } from "../i18n";
import "./historyPanel.css";

/** What a confirmation would remove: some entries, or the whole list. */
type PendingConfirmation = { kind: "remove"; ids: readonly string[] } | { kind: "clear" } | null;

interface ConfirmationText {
  readonly title: string;
  readonly body: string;
  readonly confirm: string;
}

export function removalConfirmation(count: number): ConfirmationText {
  return count === 1
    ? {
        title: "Delete screenshot?",
        body: "This screenshot will be removed from the history list. Its file in the Pictures/Quillframe folder stays on disk.",
        confirm: formatUserMessage("common.delete"),
      }
    : {
        title: "Delete screenshots?",
        body: `These ${count} screenshots will be removed from the history list. Their files in the Pictures/Quillframe folder stay on disk.`,
        confirm: formatUserMessage("common.delete"),
      };
}

function clearConfirmation(): ConfirmationText {
  return {
    title: formatUserMessage("sidebar.left.clear_history_2"),
    body: formatUserMessage("sidebar.left.this_will_remove_all_entries_from_the_history_li"),
    confirm: formatUserMessage("sidebar.left.clear_history"),
  };
}

function ConfirmDialog({ text, onConfirm, onCancel }: { text: ConfirmationText; onConfirm: () => void; onCancel: () => void }) {
  return (
    <div className="qf-history-confirm-backdrop" onClick={onCancel}>
      <div
        className="qf-history-confirm"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="qf-history-confirm-title"
        onClick={(event) => event.stopPropagation()}
      >
        <h3 id="qf-history-confirm-title">{text.title}</h3>
        <p>{text.body}</p>
        <div className="qf-history-confirm-actions">
          <button type="button" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="qf-history-danger" onClick={onConfirm}>
            {text.confirm}
          </button>
        </div>
      </div>
    </div>
  );
}

interface EntryRowProps {
  entry: HistoryEntry;
  ticked: boolean;
  current: boolean;
  onTick: (ticked: boolean) => void;
  onOpen: () => void;
  onRemove: () => void;
}

function EntryRow({ entry, ticked, current, onTick, onOpen, onRemove }: EntryRowProps) {
  const created = new Date(entry.createdAt);
  return (
    <li className={current ? "qf-history-entry qf-history-current" : "qf-history-entry"} data-entry-id={entry.id}>
      <label className="qf-history-tick">
        <input type="checkbox" checked={ticked} onChange={(event) => onTick(event.target.checked)} />
        {created.toLocaleDateString()}
      </label>
      <button type="button" className="qf-history-thumb" title={created.toLocaleString()} onClick={onOpen}>
        <img src={entry.thumbnailDataUrl} alt={formatUserMessage("canvas.screenshotAlt")} />
      </button>
      <span className="qf-history-time">{created.toLocaleTimeString()}</span>
      <button type="button" className="qf-history-remove" onClick={onRemove}>
        Remove
      </button>
    </li>
  );
}

/**
 * The screenshot-history panel of the left sidebar: entries newest first, opened by their
 * thumbnail; removing or clearing asks first and only ever forgets entries, never files.
 */
export function HistoryPanel({ store }: { store: EditorStoreApi }) {
  const entries = useStore(store, (state) => state.historyEntries);
  const currentId = useStore(store, (state) => state.currentHistoryEntryId);
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [pending, setPending] = useState<PendingConfirmation>(null);
  // Ticks of entries that left the list no longer count.
  const tickedIds = entries.filter((entry) => ticked.has(entry.id)).map((entry) => entry.id);

  const tick = (id: string, on: boolean) =>
    setTicked((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  const confirm = () => {
    if (pending?.kind === "remove") {
      store.getState().removeHistoryEntries(pending.ids);
      setTicked((current) => new Set([...current].filter((id) => !pending.ids.includes(id))));
    } else if (pending?.kind === "clear") {
      store.getState().clearHistory();
      setTicked(new Set());
    }
    setPending(null);
  };

  const text = pending === null ? null : pending.kind === "clear" ? clearConfirmation() : removalConfirmation(pending.ids.length);

  return (
    <section className="qf-history-panel" aria-label={formatUserMessage("sidebar.history")}>
      <header className="qf-history-header">
        <h2>{formatUserMessage("sidebar.history")}</h2>
        <div className="qf-history-tools">
          <button type="button" onClick={() => void store.getState().openHistoryFolder()}>
            {formatUserMessage("sidebar.left.open_folder")}
          </button>
          {tickedIds.length > 0 && (
            <button type="button" onClick={() => setPending({ kind: "remove", ids: tickedIds })}>
              {formatUserMessage("sidebar.left.delete_selected")}
            </button>
          )}
          {entries.length > 0 && (
            <button type="button" onClick={() => setPending({ kind: "clear" })}>
              {formatUserMessage("sidebar.left.clear_history")}
            </button>
          )}
        </div>
      </header>
      {entries.length === 0 ? (
        <p className="qf-history-empty">{formatUserMessage("sidebar.left.no_screenshots_yet")}</p>
      ) : (
        <ul className="qf-history-list">
          {entries.map((entry) => (
            <EntryRow
              key={entry.id}
              entry={entry}
              ticked={ticked.has(entry.id)}
              current={entry.id === currentId}
              onTick={(on) => tick(entry.id, on)}
              onOpen={() => void store.getState().loadHistoryEntry(entry.id)}
              onRemove={() => setPending({ kind: "remove", ids: [entry.id] })}
            />
          ))}
        </ul>
      )}
      {text !== null && <ConfirmDialog text={text} onConfirm={confirm} onCancel={() => setPending(null)} />}
    </section>
  );
}
