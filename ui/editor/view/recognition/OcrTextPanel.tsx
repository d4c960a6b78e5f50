import { useState } from "react";
import { useStore } from "zustand";
import { formatUserMessage, type CatalogueKey } from "../../../i18n";
import type { OcrToken, StoredOcrResult } from "../../../recognition/ocr/ocrToken";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import "./ocrTextPanel.css";

interface OptionButtonProps {
  label: CatalogueKey;
  active: boolean;
  onPress: () => void;
}

function OptionButton({ label, active, onPress }: OptionButtonProps) {
  return (
    <button type="button" className={active ? "ocrOptionActive" : undefined} aria-pressed={active} onClick={onPress}>
      {formatUserMessage(label)}
    </button>
  );
}

/** Which words are selected, in the order clicked; a new result starts an empty selection. */
function useTokenSelection(result: StoredOcrResult | null) {
  const [selection, setSelection] = useState<{ result: StoredOcrResult | null; positions: readonly number[] }>({ result, positions: [] });
  const positions = selection.result === result ? selection.positions : [];
  return {
    positions,
    toggle: (position: number) =>
      setSelection({ result, positions: positions.includes(position) ? positions.filter((p) => p !== position) : [...positions, position] }),
    remove: (position: number) => setSelection({ result, positions: positions.filter((p) => p !== position) }),
    clear: () => setSelection({ result, positions: [] }),
  };
}

/** The recognised text beside the canvas: copy it all, pick words, redact them, or recognise again. */
export function OcrTextPanel({ store }: { store: EditorStoreApi }) {
  const open = useStore(store, (state) => state.ocrPanelOpen);
  const result = useStore(store, (state) => state.ocrResult);
  const scanning = useStore(store, (state) => state.ocrScanning);
  const viewMode = useStore(store, (state) => state.ocrTextViewMode);
  const granularity = useStore(store, (state) => state.ocrRedactGranularity);
  const redactionMode = useStore(store, (state) => state.redactionMode);
  const redact = (tokens: readonly OcrToken[]) => store.getState().redactOcrTokens(tokens);
  const selection = useTokenSelection(result);
  if (!open) return null;
  const state = () => store.getState();
  const text = result?.text ?? "";
  const tokens = result?.tokens ?? [];
  const redactSelected = () => {
    redact(selection.positions.flatMap((position) => (tokens[position] === undefined ? [] : [tokens[position]])));
    selection.clear();
  };
  return (
    <div className="ocrTextPanel" role="dialog" aria-label={formatUserMessage("ocr.ocr_text")}>
      <div className="ocrTextPanelHeader">
        <strong>{formatUserMessage("ocr.extracted_text")}</strong>
        <div className="ocrTextPanelActions">
          <button type="button" disabled={scanning || text.trim() === ""} onClick={() => void state().copyAllOcrText()}>
            {formatUserMessage("ocr.copy_all")}
          </button>
          <button
            type="button"
            disabled={scanning || selection.positions.length === 0}
            title={formatUserMessage({ key: "ocr.redact_as_mode", params: { mode: redactionMode } })}
            onClick={redactSelected}
          >
            {formatUserMessage("ocr.redact")}
          </button>
          {scanning ? (
            <button type="button" className="ocrStopButton" onClick={() => state().stopOcrScan()}>
              {formatUserMessage("sidebar.right.stop_ocr")}
            </button>
          ) : (
            <button type="button" onClick={() => void state().runOcrForCopy({ force: true })}>
              {formatUserMessage("ocr.rescan")}
            </button>
          )}
          <button type="button" onClick={() => state().setOcrPanelOpen(false)}>
            {formatUserMessage("common.close")}
          </button>
        </div>
      </div>
      <div className="ocrTextPanelOptions">
        <div className="ocrTextPanelOptionGroup" role="group" aria-label={formatUserMessage("ocr.view")}>
          <span>{formatUserMessage("ocr.view")}</span>
          <OptionButton label="ocr.view_words" active={viewMode === "chips"} onPress={() => state().setOcrTextViewMode("chips")} />
          <OptionButton label="ocr.view_plain" active={viewMode === "plain"} onPress={() => state().setOcrTextViewMode("plain")} />
        </div>
        <div className="ocrTextPanelOptionGroup" role="group" aria-label={formatUserMessage("ocr.redact_by")}>
          <span>{formatUserMessage("ocr.redact_by")}</span>
          <OptionButton label="ocr.granularity_word" active={granularity === "word"} onPress={() => state().setOcrRedactGranularity("word")} />
          <OptionButton label="ocr.granularity_sentence" active={granularity === "sentence"} onPress={() => state().setOcrRedactGranularity("sentence")} />
        </div>
      </div>
      <div className="ocrTextPanelBody">
        {viewMode === "chips" && tokens.length > 0 ? (
          <ul className="ocrTokenChips" aria-label={formatUserMessage("ocr.ocr_words")}>
            {tokens.map((token, position) => (
              <li key={position}>
                <button
                  type="button"
                  className={selection.positions.includes(position) ? "ocrTokenChip ocrTokenChipSelected" : "ocrTokenChip"}
                  title={formatUserMessage("ocr.click_to_select_double_click_to_redact")}
                  aria-pressed={selection.positions.includes(position)}
                  onClick={() => selection.toggle(position)}
                  onDoubleClick={() => {
                    redact([token]);
                    selection.remove(position);
                  }}
                >
                  {token.text}
                </button>
              </li>
            ))}
          </ul>
        ) : (
          <textarea
            readOnly
            value={result === null && scanning ? formatUserMessage("ocr.running") : text}
            placeholder={formatUserMessage("ocr.no_text_detected")}
            aria-label={formatUserMessage("ocr.extracted_text")}
          />
        )}
      </div>
      <p className="ocrTextPanelHint">{formatUserMessage(granularity === "sentence" ? "ocr.hint_sentence_mode" : "ocr.hint_word_mode")}</p>
    </div>
  );
}
