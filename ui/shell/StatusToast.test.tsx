// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { vi } from "vitest";
import { createTestKit } from "../editor/store/editorStoreTestKit";
import type { MessageRecord } from "../services/result";
import { StatusToast } from "./StatusToast";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let container: HTMLElement;

function render(status: MessageRecord | null, ocrRunning: boolean, stopOcrScan?: () => void) {
  const kit = createTestKit();
  if (stopOcrScan !== undefined) kit.store.setState({ stopOcrScan } as never);
  container = document.createElement("div");
  document.body.appendChild(container);
  root = createRoot(container);
  act(() => root.render(<StatusToast status={status} ocrRunning={ocrRunning} store={kit.store} />));
}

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

  it("offers Stop while OCR runs when the store can stop it", () => {
    const stop = vi.fn();
    render(null, true, stop);
    expect(stopButton()?.textContent).toBe("Stop");
    act(() => stopButton()?.click());
    expect(stop).toHaveBeenCalledTimes(1);
  });

  it("has no Stop without a running OCR, nor when the store cannot stop one", () => {
    render({ key: "status.crop_applied" }, false, vi.fn());
    expect(stopButton()).toBeNull();
    act(() => root.unmount());
    container.remove();
    render(null, true);
    expect(stopButton()).toBeNull();
  });
});
