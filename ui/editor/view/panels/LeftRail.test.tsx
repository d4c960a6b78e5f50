// @vitest-environment jsdom
import { createTestKit, kitWithRects, type TestKit } from "../../store/editorStoreTestKit";
import { LeftRail } from "./LeftRail";
import { buttonByText, click, find, renderInto, type Rendered } from "./panelTestDom";

let view: Rendered;
afterEach(() => view.unmount());

const railButton = (panel: string) => find<HTMLButtonElement>(view.container, `.qf-rail-button[data-panel=${panel}]`);
const shownPanel = () => view.container.querySelector(".qf-left-panel")?.getAttribute("data-panel") ?? null;

/** The layer items in the order shown: their ids, top of the list first. */
const shownIds = () =>
  [...view.container.querySelectorAll(".qf-layer-item")].map((item) => item.getAttribute("data-layer-id"));

function item(id: string): HTMLElement {
  return find<HTMLElement>(view.container, `.qf-layer-item[data-layer-id="${id}"]`);
}

const itemButton = (id: string, action: string) => find<HTMLButtonElement>(item(id), `[data-action=${action}]`);

function renderRail(kit: TestKit, panel: "layers" | "history" | null = "layers") {
  kit.store.getState().setLeftPanel(panel);
  view = renderInto(<LeftRail store={kit.store} />);
}

describe("LeftRail", () => {
  it("opens a panel with its button, switches panels, and closes with the same button", () => {
    const kit = createTestKit();
    renderRail(kit, null);
    expect(shownPanel()).toBeNull();
    expect(railButton("history").getAttribute("aria-label")).toBe("History");
    expect(railButton("layers").title).toBe("Layers");

    click(railButton("history"));
    expect(kit.store.getState().leftPanel).toBe("history");
    expect(railButton("history").getAttribute("aria-pressed")).toBe("true");
    expect(view.container.querySelector(".qf-history-panel")).not.toBeNull();

    click(railButton("layers"));
    expect(shownPanel()).toBe("layers");
    expect(railButton("history").getAttribute("aria-pressed")).toBe("false");
    expect(railButton("layers").getAttribute("aria-pressed")).toBe("true");

    click(railButton("layers"));
    expect(kit.store.getState().leftPanel).toBeNull();
    expect(shownPanel()).toBeNull();
  });
});

describe("LayersPanel", () => {
  it("says there are no layers, with no Show/Hide all button", () => {
    renderRail(createTestKit());
    expect(find(view.container, ".qf-panel-empty").textContent).toBe("No annotation layers");
    expect(view.container.querySelector(".qf-panel-header-button")).toBeNull();
  });

  it("lists the layers topmost first with kind and name, the selected one marked", async () => {
    const kit = await kitWithRects(3);
    const [bottom, middle, top] = kit.store.getState().layers.map((layer) => layer.id) as [string, string, string];
    renderRail(kit);
    expect(shownIds()).toEqual([top, middle, bottom]);
    expect(find(item(top), ".qf-layer-type").textContent).toBe("rect");
    expect(find(item(top), ".qf-layer-name").textContent).toBe("Rectangle");
    // The layer added last is the selected one.
    expect(item(top).classList.contains("qf-layer-selected")).toBe(true);

    click(find<HTMLButtonElement>(item(bottom), ".qf-layer-select"));
    expect(kit.store.getState().selectedLayerId).toBe(bottom);
    expect(find(item(bottom), ".qf-layer-select").getAttribute("aria-pressed")).toBe("true");
    expect(item(top).classList.contains("qf-layer-selected")).toBe(false);
  });

  it("moves layers one place with Up and Down, disabled at the ends, titled from the catalogue", async () => {
    const kit = await kitWithRects(3);
    const [bottom, middle, top] = kit.store.getState().layers.map((layer) => layer.id) as [string, string, string];
    renderRail(kit);
    expect(itemButton(top, "up").disabled).toBe(true);
    expect(itemButton(top, "down").disabled).toBe(false);
    expect(itemButton(bottom, "down").disabled).toBe(true);
    expect(itemButton(bottom, "up").disabled).toBe(false);
    expect([itemButton(middle, "up").title, itemButton(middle, "down").title]).toEqual(["Move up", "Move down"]);

    click(itemButton(middle, "up"));
    expect(kit.store.getState().layers.map((layer) => layer.id)).toEqual([bottom, top, middle]);
    expect(shownIds()).toEqual([middle, top, bottom]);
    expect(itemButton(middle, "up").disabled).toBe(true);
    expect(itemButton(top, "up").disabled).toBe(false);

    click(itemButton(middle, "down"));
    click(itemButton(middle, "down"));
    expect(shownIds()).toEqual([top, bottom, middle]);
    expect(itemButton(middle, "down").disabled).toBe(true);
  });

  it("hides and shows one layer", async () => {
    const kit = await kitWithRects(2);
    const [first] = kit.store.getState().layers.map((layer) => layer.id) as [string];
    renderRail(kit);
    expect(itemButton(first, "visibility").textContent).toBe("Hide");
    click(itemButton(first, "visibility"));
    expect(kit.store.getState().layers[0]?.visible).toBe(false);
    expect(itemButton(first, "visibility").textContent).toBe("Show");
    expect(item(first).classList.contains("qf-layer-hidden")).toBe(true);
  });

  it("reads Hide all until every layer is hidden, which clears the selection, then Show all", async () => {
    const kit = await kitWithRects(3);
    const ids = kit.store.getState().layers.map((layer) => layer.id);
    renderRail(kit);
    expect(kit.store.getState().selectedLayerId).not.toBeNull();
    click(buttonByText(view.container, "Hide all"));
    expect(kit.store.getState().layers.every((layer) => !layer.visible)).toBe(true);
    expect(kit.store.getState().selectedLayerId).toBeNull();

    click(buttonByText(view.container, "Show all"));
    expect(kit.store.getState().layers.every((layer) => layer.visible)).toBe(true);
    expect(buttonByText(view.container, "Hide all")).toBeTruthy();

    // One layer still shown keeps the header at Hide all.
    for (const id of ids.slice(1)) click(itemButton(id, "visibility"));
    expect(buttonByText(view.container, "Hide all")).toBeTruthy();
    click(itemButton(ids[0] as string, "visibility"));
    expect(buttonByText(view.container, "Show all")).toBeTruthy();
  });

  it("Del removes that layer even while another is selected, as one undo step", async () => {
    const kit = await kitWithRects(3);
    const [bottom, middle, top] = kit.store.getState().layers.map((layer) => layer.id) as [string, string, string];
    renderRail(kit);
    const depth = kit.store.getState().history.past.length;
    expect(itemButton(middle, "delete").title).toBe("Delete");
    click(itemButton(middle, "delete"));
    expect(kit.store.getState().layers.map((layer) => layer.id)).toEqual([bottom, top]);
    expect(kit.store.getState().selectedLayerId).toBeNull();
    expect(shownIds()).toEqual([top, bottom]);
    expect(kit.store.getState().history.past.length).toBe(depth + 1);

    click(itemButton(top, "delete"));
    click(itemButton(bottom, "delete"));
    expect(find(view.container, ".qf-panel-empty").textContent).toBe("No annotation layers");
  });
});
