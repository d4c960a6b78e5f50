// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { vi } from "vitest";
import { createTestKit } from "../editor/store/editorStoreTestKit";
import type { MessageRecord } from "../services/result";
import { statusKind } from "./statusKind";
import { INFORMATION_FADE_MS, INFORMATION_SHOWN_MS } from "./statusVisibility";
import { StatusToast } from "./StatusToast";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;

function render(status: MessageRecord | null, ocrRunning: boolean, stopOcrScan?: () => void) {
  const kit = createTestKit();
  if (stopOcrScan !== undefined) kit.store.setState({ stopOcrScan });
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  const show = (next: MessageRecord | null) => act(() => root.render(<StatusToast status={next} ocrRunning={ocrRunning} store={kit.store} />));
  show(status);
  return show;
}

const toast = () => container.querySelector<HTMLElement>(".qf-status-toast");
const dismissButton = () => container.querySelector<HTMLButtonElement>("button[aria-label=Dismiss]");
const pass = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

const statusText = () => container.querySelector("[role=status]")?.textContent ?? null;
const stopButton = () => container.querySelector("button");

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("StatusToast", () => {
  it.each<[string, MessageRecord | null, boolean, string | null]>([
    ["nothing to say", null, false, null],
    ["a catalogue message with its parameters", { key: "status.exported_path", params: { path: "/tmp/a.png" } }, false, "Exported: /tmp/a.png"],
    ["a plain sentence as it stands", { key: "Upload failed: 503" }, false, "Upload failed: 503"],
    ["running OCR without a message", null, true, "Running OCR…"],
    ["a message while OCR runs", { key: "status.crop_applied" }, true, "Crop applied"],
  ])("%s", (_, status, ocrRunning, text) => {
    render(status, ocrRunning);
    expect(statusText()).toBe(text);
  });

  it("offers Stop while OCR runs, which ends the store's job", () => {
    const stop = vi.fn();
    render(null, true, stop);
    expect(stopButton()?.textContent).toBe("Stop");
    act(() => stopButton()?.click());
    expect(stop).toHaveBeenCalledTimes(1);
  });

  it("has no Stop without a running OCR", () => {
    render({ key: "status.crop_applied" }, false, vi.fn());
    expect(stopButton()).toBeNull();
  });
});

describe("how long a status message stays", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each<[MessageRecord, string]>([
    [{ key: "status.full_screen_captured" }, "information"],
    [{ key: "status.print_dialog_opened" }, "information"],
    [{ key: "status.uploading" }, "progress"],
    [{ key: "status.select_a_region_on_your_screen" }, "progress"],
    [{ key: "status.upload_failed", params: { error: "503" } }, "error"],
    [{ key: "errors.nothing_to_undo" }, "error"],
    [{ key: "Failed to persist history" }, "error"],
  ])("%o is %s", (message, kind) => {
    expect(statusKind(message)).toBe(kind);
  });

  it("information fades after a few seconds and is gone after its fade", () => {
    render({ key: "status.full_screen_captured" }, false);
    pass(INFORMATION_SHOWN_MS - 100);
    expect(toast()?.classList.contains("qf-status-toast-fading")).toBe(false);
    pass(100);
    expect(toast()?.classList.contains("qf-status-toast-fading")).toBe(true);
    pass(INFORMATION_FADE_MS);
    expect(toast()).toBeNull();
  });

  it("the pointer resting on information keeps it, even once it began to fade; leaving starts its time again", () => {
    render({ key: "status.crop_applied" }, false);
    pass(INFORMATION_SHOWN_MS + 100);
    act(() => void toast()?.dispatchEvent(new MouseEvent("mouseover", { bubbles: true })));
    expect(toast()?.classList.contains("qf-status-toast-fading")).toBe(false);
    pass(60_000);
    expect(statusText()).toBe("Crop applied");
    act(() => void toast()?.dispatchEvent(new MouseEvent("mouseout", { bubbles: true, relatedTarget: document.body })));
    pass(INFORMATION_SHOWN_MS + INFORMATION_FADE_MS);
    expect(toast()).toBeNull();
  });

  it("an error stays until dismissed; progress stays until replaced", () => {
    const show = render({ key: "status.upload_failed", params: { error: "503" } }, false);
    pass(600_000);
    expect(statusText()).toBe("Upload failed");
    act(() => dismissButton()?.click());
    expect(toast()).toBeNull();

    show({ key: "status.uploading" });
    pass(600_000);
    expect(statusText()).toBe("Uploading…");
    expect(dismissButton()).toBeNull();
  });

  it("a new message replaces the shown one and gets its own time, the same text again included", () => {
    const show = render({ key: "status.crop_applied" }, false);
    pass(INFORMATION_SHOWN_MS - 500);
    show({ key: "status.crop_applied" });
    pass(INFORMATION_SHOWN_MS - 500);
    expect(toast()?.classList.contains("qf-status-toast-fading")).toBe(false);
    show({ key: "errors.nothing_to_undo" });
    pass(INFORMATION_SHOWN_MS + INFORMATION_FADE_MS);
    expect(dismissButton()).not.toBeNull();
  });
});
