// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { createTestKit, fakeEntry, type TestKit } from "../editor/store/editorStoreTestKit";
import type { HistoryEntry } from "../editor/store/ports";
import { ok } from "../services/result";
import { HistoryPanel } from "./HistoryPanel";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;

function records(removedLog: string[]) {
  const persist = (entries: readonly HistoryEntry[]) => ok(entries);
  return {
    getById: () => ok(fakeEntry("x")),
    remove: (id: string, entries: readonly HistoryEntry[]) => {
      removedLog.push(id);
      return persist(entries.filter((entry) => entry.id !== id));
    },
    removeMany: (ids: readonly string[], entries: readonly HistoryEntry[]) => {
      removedLog.push(...ids);
      return persist(entries.filter((entry) => !ids.includes(entry.id)));
    },
    clearAll: () => {
      removedLog.push("*");
      return persist([]);
    },
  };
}

function render(entries: HistoryEntry[]): { kit: TestKit; removed: string[]; opened: string[] } {
  const removed: string[] = [];
  const opened: string[] = [];
  const kit = createTestKit({ historyRecords: records(removed) });
  kit.store.setState({ historyEntries: entries, loadHistoryEntry: async (id: string) => void opened.push(id) });
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  act(() => root.render(<HistoryPanel store={kit.store} />));
  return { kit, removed, opened };
}

function button(text: string): HTMLButtonElement {
  const found = [...container.querySelectorAll("button")].find((element) => element.textContent === text);
  if (found === undefined) throw new Error(`no button "${text}"`);
  return found;
}

const buttonTexts = () => [...container.querySelectorAll("button")].map((element) => element.textContent);
const click = (element: HTMLElement) => act(() => element.click());

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

const entries = [
  { ...fakeEntry("hist_3"), createdAt: new Date(2024, 4, 3, 10, 0, 0).getTime(), thumbnailDataUrl: "data:t3" },
  { ...fakeEntry("hist_2"), createdAt: new Date(2024, 4, 2, 9, 0, 0).getTime(), thumbnailDataUrl: "data:t2" },
  { ...fakeEntry("hist_1"), createdAt: new Date(2024, 4, 1, 8, 0, 0).getTime(), thumbnailDataUrl: "data:t1" },
];

describe("HistoryPanel", () => {
  it("shows the empty state with only Open folder", () => {
    render([]);
    expect(container.textContent).toContain("No screenshots yet");
    expect(buttonTexts()).toEqual(["Open folder"]);
  });

  it("lists entries newest first with thumbnails that open them", () => {
    const { opened } = render(entries);
    expect(buttonTexts().slice(0, 2)).toEqual(["Open folder", "Clear history"]);
    const thumbnails = [...container.querySelectorAll<HTMLImageElement>(".qf-history-thumb img")].map((image) => image.getAttribute("src"));
    expect(thumbnails).toEqual(["data:t3", "data:t2", "data:t1"]);
    const first = container.querySelector<HTMLButtonElement>(".qf-history-thumb");
    expect(first?.title).toBe(new Date(2024, 4, 3, 10, 0, 0).toLocaleString());
    if (first) click(first);
    expect(opened).toEqual(["hist_3"]);
  });

  it("asks before removing one entry, and Cancel keeps it", () => {
    const { removed } = render(entries);
    const removeButtons = container.querySelectorAll<HTMLButtonElement>(".qf-history-remove");
    click(removeButtons[1] as HTMLButtonElement);
    expect(container.querySelector("[role=alertdialog] h3")?.textContent).toBe("Delete screenshot?");
    expect(container.querySelector("[role=alertdialog] p")?.textContent).toContain("stays on disk");
    click(button("Cancel"));
    expect(container.querySelector("[role=alertdialog]")).toBeNull();
    expect(removed).toEqual([]);
    click(removeButtons[1] as HTMLButtonElement);
    click(button("Delete"));
    expect(removed).toEqual(["hist_2"]);
    expect(container.querySelectorAll(".qf-history-entry")).toHaveLength(2);
  });

  it("deletes the ticked entries after a plural confirmation and unticks them", () => {
    const { kit, removed } = render(entries);
    const boxes = container.querySelectorAll<HTMLInputElement>("input[type=checkbox]");
    expect(buttonTexts()).not.toContain("Delete selected");
    click(boxes[0] as HTMLInputElement);
    click(boxes[2] as HTMLInputElement);
    click(button("Delete selected"));
    expect(container.querySelector("[role=alertdialog] h3")?.textContent).toBe("Delete screenshots?");
    expect(container.querySelector("[role=alertdialog] p")?.textContent).toContain("These 2 screenshots");
    click(button("Delete"));
    expect(removed).toEqual(["hist_3", "hist_1"]);
    expect(kit.store.getState().statusMessage).toEqual({ key: "status.removed_count_history_items", params: { count: 2 } });
    expect(buttonTexts()).not.toContain("Delete selected");
  });

  it("clears the whole list after its own confirmation", () => {
    const { kit, removed } = render(entries);
    click(button("Clear history"));
    expect(container.querySelector("[role=alertdialog] h3")?.textContent).toBe("Clear history?");
    expect(container.querySelector("[role=alertdialog] p")?.textContent).toContain("PNG files in Pictures/Quillframe will stay on disk");
    const confirmButtons = container.querySelectorAll<HTMLButtonElement>("[role=alertdialog] button");
    click(confirmButtons[1] as HTMLButtonElement);
    expect(removed).toEqual(["*"]);
    expect(kit.store.getState().historyEntries).toEqual([]);
    expect(container.textContent).toContain("No screenshots yet");
  });
});
