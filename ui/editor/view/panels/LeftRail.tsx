import { History, Layers, type LucideIcon } from "lucide-react";
import { useStore } from "zustand";
import { formatUserMessage } from "../../../i18n";
import { HistoryPanel } from "../../../output/HistoryPanel";
import type { EditorStoreApi } from "../../store/editorStoreTypes";
import type { LeftPanel } from "../../store/editorTypes";
import { LayersPanel } from "./LayersPanel";
import "./leftRail.css";

interface RailEntry {
  readonly panel: LeftPanel;
  readonly labelKey: string;
  readonly Icon: LucideIcon;
}

const RAIL_ENTRIES: readonly RailEntry[] = [
  { panel: "history", labelKey: "sidebar.history", Icon: History },
  { panel: "layers", labelKey: "sidebar.layers", Icon: Layers },
];

const PANEL_ID = "qf-left-panel";

/**
 * The narrow rail on the left of the workspace. Each button opens its panel beside the rail;
 * pressing the open one again closes it.
 */
export function LeftRail({ store }: { store: EditorStoreApi }) {
  const open = useStore(store, (state) => state.leftPanel);

  const toggle = (panel: LeftPanel) => {
    const state = store.getState();
    state.setLeftPanel(state.leftPanel === panel ? null : panel);
  };

  return (
    <div className="qf-left-side">
      <nav className="qf-left-rail">
        {RAIL_ENTRIES.map(({ panel, labelKey, Icon }) => {
          const label = formatUserMessage(labelKey);
          const pressed = open === panel;
          return (
            <button
              key={panel}
              type="button"
              className="qf-rail-button"
              data-panel={panel}
              title={label}
              aria-label={label}
              aria-pressed={pressed}
              aria-controls={pressed ? PANEL_ID : undefined}
              onClick={() => toggle(panel)}
            >
              <Icon size={20} strokeWidth={1.75} aria-hidden="true" />
            </button>
          );
        })}
      </nav>
      {open !== null && (
        <aside id={PANEL_ID} className="qf-left-panel" data-panel={open}>
          {open === "history" ? <HistoryPanel store={store} /> : <LayersPanel store={store} />}
        </aside>
      )}
    </div>
  );
}
