// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { vi } from "vitest";
import { createTestKit, fakeImage, type TestKit } from "../../store/editorStoreTestKit";
import { ActionBar } from "./ActionBar";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;

interface Rendered {
  kit: TestKit;
  calls: string[];
}

/** The bar over a test store whose output actions only record that they were called. */
async function render(options: { image?: boolean; searchUploads?: boolean } = {}): Promise<Rendered> {
  const calls: string[] = [];
  const kit = createTestKit();
  if (options.image !== false) await kit.store.getState().loadImageDataUrl(fakeImage(40, 30));
  kit.store.setState({
    copyExport: async () => void calls.push("copy"),
    saveExport: async () => void calls.push("save"),
    printExport: async () => void calls.push("print"),
    uploadExport: async (id: string) => void calls.push(`upload:${id}`),
    cancelUpload: () => void calls.push("cancel"),
  });
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  act(() => root.render(<ActionBar store={kit.store} imageSearchUploads={options.searchUploads ?? false} />));
  return { kit, calls };
}

const buttons = () => [...container.querySelectorAll<HTMLButtonElement>(".qf-action-bar > button, .qf-action-menu > button")];
const buttonTexts = () => buttons().map((element) => element.textContent);
const more = () => container.querySelector<HTMLButtonElement>('[aria-label="More actions"]') as HTMLButtonElement;
const upload = () => container.querySelector<HTMLButtonElement>('[aria-label="Upload"]');
const menuItems = () => [...container.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')];
const click = (element: HTMLElement) => act(() => element.click());

/** A key press dispatched on `target` as the browser would; returns whether its default was suppressed. */
function pressKey(target: EventTarget, key: string, modifiers: KeyboardEventInit = {}): boolean {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...modifiers });
  act(() => void target.dispatchEvent(event));
  return event.defaultPrevented;
}

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("ActionBar", () => {
  it("offers Copy, Export, Upload and More… with their shortcuts, all disabled without an image", async () => {
    await render({ image: false });
    expect(buttonTexts()).toEqual(["Copy ⌘C", "Export ⌘S", "Upload", "More…"]);
    expect(buttons().every((element) => element.disabled)).toBe(true);
    expect(more().getAttribute("aria-label")).toBe("More actions");
  });

  it("runs Copy and Export, and Print from the More… menu, which then closes", async () => {
    const { calls } = await render();
    expect(buttons().some((element) => element.disabled)).toBe(false);
    click(buttons()[0] as HTMLButtonElement);
    click(buttons()[1] as HTMLButtonElement);
    click(more());
    expect(more().getAttribute("aria-expanded")).toBe("true");
    expect(menuItems().map((item) => item.textContent)).toEqual(["Print ⌘P", "Search with Google Lens…"]);
    expect(document.activeElement).toBe(menuItems()[0]);
    click(menuItems()[0] as HTMLButtonElement);
    expect(calls).toEqual(["copy", "save", "print"]);
    expect(container.querySelector('[role="menu"]')).toBeNull();
  });

  it("the image search entry is disabled while a search rectangle is awaited, and gone in local-only mode", async () => {
    const { kit } = await render();
    click(more());
    expect(menuItems()[1]?.disabled).toBe(false);
    act(() => kit.store.setState({ lensSearchSession: { active: true } }));
    expect(menuItems()[1]?.disabled).toBe(true);
    act(() => kit.store.setState({ settings: { ...kit.store.getState().settings, localOnlyMode: true } }));
    expect(menuItems().map((item) => item.textContent)).toEqual(["Print ⌘P"]);
  });

  it("More… is disabled while an image search is pending, which also closes its menu", async () => {
    const { kit } = await render();
    click(more());
    act(() => kit.store.setState({ imageSearchPending: true }));
    expect(more().disabled).toBe(true);
    expect(container.querySelector('[role="menu"]')).toBeNull();
  });

  it("a press outside closes the menu; Escape closes it, returns the focus and goes no further", async () => {
    await render();
    click(more());
    act(() => void document.body.dispatchEvent(new Event("pointerdown", { bubbles: true })));
    expect(container.querySelector('[role="menu"]')).toBeNull();

    click(more());
    const reachedWindow = vi.fn();
    window.addEventListener("keydown", reachedWindow);
    const suppressed = pressKey(menuItems()[0] as HTMLButtonElement, "Escape");
    window.removeEventListener("keydown", reachedWindow);
    expect(suppressed).toBe(true);
    expect(reachedWindow).not.toHaveBeenCalled();
    expect(container.querySelector('[role="menu"]')).toBeNull();
    expect(document.activeElement).toBe(more());
  });

  it("a press inside the menu leaves it open; arrow keys move between its entries", async () => {
    const { kit } = await render();
    act(() => kit.store.setState({ beginLensSearch: () => undefined }));
    click(more());
    act(() => void menuItems()[0]?.dispatchEvent(new Event("pointerdown", { bubbles: true })));
    expect(container.querySelector('[role="menu"]')).not.toBeNull();
    pressKey(menuItems()[0] as HTMLButtonElement, "ArrowDown");
    expect(document.activeElement).toBe(menuItems()[1]);
    pressKey(menuItems()[1] as HTMLButtonElement, "ArrowDown");
    expect(document.activeElement).toBe(menuItems()[0]);
  });
});

describe("the image-search confirmation", () => {
  const dialog = () => document.querySelector<HTMLElement>(".lensConfirmModal");
  const dialogButton = (text: string) =>
    [...(dialog()?.querySelectorAll<HTMLButtonElement>(".lensConfirmActions button") ?? [])].find((button) => button.textContent === text) as HTMLButtonElement;

  async function openConfirmation(searchUploads: boolean) {
    const rendered = await render({ searchUploads });
    click(more());
    click(menuItems()[1] as HTMLButtonElement);
    return rendered;
  }

  it("asks before uploading; Continue starts the search rectangle", async () => {
    const { kit } = await openConfirmation(true);
    expect(dialog()?.getAttribute("aria-label")).toBe("Search with Google Lens?");
    // On the page's body, not inside the transformed action bar that would confine its backdrop.
    expect(dialog()?.parentElement?.parentElement).toBe(document.body);
    expect(dialog()?.textContent).toContain("uploaded temporarily to Catbox");
    expect(dialogButton("Continue").classList.contains("exportPrimary")).toBe(true);
    click(dialogButton("Continue"));
    expect(dialog()).toBeNull();
    expect(kit.store.getState().lensSearchSession).toEqual({ active: true });
  });

  it("without an image host explains that nothing is sent and cannot continue", async () => {
    const { kit } = await openConfirmation(false);
    expect(dialog()?.textContent).toContain("Nothing is sent.");
    expect(dialogButton("Continue").disabled).toBe(true);
    click(document.querySelector(".lensConfirmBackdrop") as HTMLElement);
    expect(dialog()).toBeNull();
    expect(kit.store.getState().lensSearchSession).toBeNull();
  });
});

describe("ActionBar keys", () => {
  it("Ctrl/Cmd + C, S and P run their commands from anywhere and suppress the default; in a text field C copies its text", async () => {
    const { calls } = await render();
    const field = document.createElement("input");
    const editor = document.createElement("textarea");
    document.body.append(field, editor);
    expect(pressKey(window, "s", { ctrlKey: true })).toBe(true);
    expect(pressKey(field, "C", { metaKey: true })).toBe(false);
    expect(pressKey(editor, "c", { ctrlKey: true })).toBe(false);
    expect(pressKey(field, "p", { ctrlKey: true })).toBe(true);
    expect(pressKey(document.body, "c", { ctrlKey: true })).toBe(true);
    field.remove();
    editor.remove();
    expect(calls).toEqual(["save", "print", "copy"]);
  });

  it("Ctrl+Shift+C and a held key's repeats do not run a command", async () => {
    const { calls } = await render();
    expect(pressKey(window, "C", { ctrlKey: true, shiftKey: true })).toBe(false);
    expect(pressKey(window, "s", { ctrlKey: true, repeat: true })).toBe(true);
    expect(calls).toEqual([]);
  });

  it("without an image the keys do nothing and keep their default", async () => {
    const { calls } = await render({ image: false });
    expect(pressKey(window, "s", { ctrlKey: true })).toBe(false);
    expect(pressKey(window, "c", { ctrlKey: true })).toBe(false);
    expect(calls).toEqual([]);
  });

  it("the Upload menu lists the destinations in order and uploads to the one chosen", async () => {
    const { kit, calls } = await render();
    const settings = kit.store.getState().settings;
    act(() => kit.store.setState({ settings: { ...settings, customS3: { ...settings.customS3, enabled: true, label: " Team bucket " } } }));
    click(upload() as HTMLButtonElement);
    expect(menuItems().map((item) => item.textContent)).toEqual(["Imgur", "ImgBB", "Freeimage", "Catbox", "Litterbox", "Team bucket"]);
    click(menuItems()[3] as HTMLButtonElement);
    expect(calls).toEqual(["upload:catbox"]);
    expect(container.querySelector('[role="menu"]')).toBeNull();
  });

  it("has no Upload menu when uploads are off or local-only, and a Cancel button while one runs", async () => {
    const { kit, calls } = await render();
    const settings = kit.store.getState().settings;
    act(() => kit.store.setState({ settings: { ...settings, uploadEnabled: false } }));
    expect(upload()).toBeNull();
    act(() => kit.store.setState({ settings: { ...settings, localOnlyMode: true } }));
    expect(upload()).toBeNull();
    act(() => kit.store.setState({ settings, uploadPending: true }));
    expect(upload()).toBeNull();
    const cancel = buttons().find((element) => element.textContent === "Cancel upload");
    click(cancel as HTMLButtonElement);
    expect(calls).toEqual(["cancel"]);
  });
});
