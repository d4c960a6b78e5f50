// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { initI18n } from "../i18n";
import { fail, ok, type Result } from "../services/result";
import type { LoadedCapture } from "./captureWindowService";
import type { OverlayService } from "./overlayHooks";
import { OverlayView } from "./OverlayView";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const CAPTURE: LoadedCapture = { dataUrl: "data:image/png;base64,AAAA", width: 3840, height: 2160 };

/** A service whose load answers when the test says so, and which records what the view asked for. */
function fakeService() {
  const calls: unknown[][] = [];
  let answer: (result: Result<LoadedCapture>) => void = () => undefined;
  const service: OverlayService = {
    loadPendingCapture: () => new Promise((resolve) => (answer = resolve)),
    finishWithFull: async (dataUrl) => (calls.push(["full", dataUrl]), ok(undefined)),
    finishWithRegion: async (dataUrl, bounds) => (calls.push(["region", dataUrl, bounds]), ok(undefined)),
    cancelOverlay: async () => void calls.push(["cancel"]),
    focusCurrentWindow: async () => void calls.push(["focus"]),
    revealCurrentPage: async () => void calls.push(["reveal"]),
  };
  return { service, calls, load: (result: Result<LoadedCapture>) => act(async () => answer(result)) };
}

let root: Root;
let host: HTMLDivElement;

beforeAll(async () => {
  await initI18n("en");
});

beforeEach(() => {
  host = document.createElement("div");
  document.body.appendChild(host);
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

async function show(service: OverlayService, nativeBackdrop = false) {
  await act(async () => root.render(<OverlayView service={service} nativeBackdrop={nativeBackdrop} />));
  const stage = host.querySelector<HTMLElement>(".qf-overlay-stage");
  if (stage === null) throw new Error("no stage");
  // jsdom lays nothing out: the stage covers a 1920 × 1080 window.
  stage.getBoundingClientRect = () => ({ left: 0, top: 0, width: 1920, height: 1080, right: 1920, bottom: 1080, x: 0, y: 0, toJSON: () => ({}) });
  return stage;
}

function buttons() {
  const [full, cancel] = [...host.querySelectorAll("button")];
  if (full === undefined || cancel === undefined) throw new Error("missing buttons");
  return { full, cancel };
}

function key(name: string, init: KeyboardEventInit = {}) {
  act(() => {
    window.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true, ...init }));
  });
}

function pointer(target: HTMLElement, type: string, x: number, y: number) {
  act(() => {
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y }));
  });
}

const barText = () => host.querySelector(".qf-overlay-bar span")?.textContent;

describe("the overlay view", () => {
  it("is a focused dialog that shows the loading message until the capture arrives", async () => {
    const { service, load } = fakeService();
    await show(service);
    const dialog = host.querySelector('[role="dialog"]');
    expect(dialog?.getAttribute("aria-label")).toBe("Capture selection");
    expect(document.activeElement).toBe(dialog);
    expect(barText()).toBe("Loading capture…");
    expect(host.querySelector(".qf-overlay-message")?.textContent).toBe("Loading capture…");
    expect(buttons().full.disabled).toBe(true);
    expect(buttons().full.textContent).toBe("Full screen");

    await load(ok(CAPTURE));
    expect(host.querySelector("img")?.getAttribute("src")).toBe(CAPTURE.dataUrl);
    expect(barText()).toBe("Drag to select · Enter full screen · Esc to cancel");
    expect(host.querySelector(".qf-overlay-dim")).not.toBeNull();
    expect(buttons().full.disabled).toBe(false);
  });

  it("shows a capture decoded ahead on a canvas of its pixel size, under the same dimming", async () => {
    const bitmap = { width: CAPTURE.width, height: CAPTURE.height, close: () => undefined };
    vi.stubGlobal("fetch", async () => ({ blob: async () => new Blob(["png"]) }));
    vi.stubGlobal("createImageBitmap", async () => bitmap);
    try {
      const { service, load } = fakeService();
      await show(service);
      await load(ok(CAPTURE));
      const canvas = host.querySelector("canvas.qf-overlay-image");
      expect([canvas?.getAttribute("width"), canvas?.getAttribute("height")]).toEqual(["3840", "2160"]);
      expect(host.querySelector("img")).toBeNull();
      expect(host.querySelector(".qf-overlay-dim")).not.toBeNull();
      expect(buttons().full.disabled).toBe(false);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  describe("under the shell's native picture of the capture", () => {
    /** Lets the frames the view is waiting for go by. */
    const framesPass = () => act(async () => new Promise((resolve) => setTimeout(resolve, 100)));
    const reveals = (calls: unknown[][]) => calls.filter(([name]) => name === "reveal").length;

    it.each([
      { case: "the capture decoded ahead and drawn", covered: true, decoded: true, result: ok(CAPTURE), imageEvent: null, expected: 1 },
      { case: "the capture as an image, once loaded", covered: true, decoded: false, result: ok(CAPTURE), imageEvent: "load", expected: 1 },
      { case: "the capture as an image that has not loaded yet", covered: true, decoded: false, result: ok(CAPTURE), imageEvent: null, expected: 0 },
      { case: "the empty-slot message", covered: true, decoded: false, result: fail("errors.no_pending_capture"), imageEvent: null, expected: 1 },
      { case: "a page the shell does not cover", covered: false, decoded: true, result: ok(CAPTURE), imageEvent: null, expected: 0 },
    ])("asks the shell $expected time(s) to show the page once it has painted $case", async ({ covered, decoded, result, imageEvent, expected }) => {
      if (decoded) {
        vi.stubGlobal("fetch", async () => ({ blob: async () => new Blob(["png"]) }));
        vi.stubGlobal("createImageBitmap", async () => ({ width: CAPTURE.width, height: CAPTURE.height, close: () => undefined }));
      }
      try {
        const { service, calls, load } = fakeService();
        await show(service, covered);
        await framesPass();
        expect(reveals(calls)).toBe(0);
        await load(result);
        if (imageEvent !== null) act(() => void host.querySelector("img")?.dispatchEvent(new Event(imageEvent)));
        await framesPass();
        await framesPass();
        expect(reveals(calls)).toBe(expected);
      } finally {
        vi.unstubAllGlobals();
      }
    });
  });

  it("shows No pending capture when the slot is empty; only cancelling is left", async () => {
    const { service, calls, load } = fakeService();
    await show(service);
    await load(fail("errors.no_pending_capture"));
    expect(barText()).toBe("No pending capture");
    expect(buttons().full.disabled).toBe(true);
    key("Enter");
    expect(calls.filter(([name]) => name !== "focus")).toEqual([]);
    act(() => buttons().cancel.click());
    expect(calls.at(-1)).toEqual(["cancel"]);
  });

  it("asks the shell to focus the window at once, after 50 ms and after 200 ms", async () => {
    vi.useFakeTimers();
    try {
      const { service, calls } = fakeService();
      await show(service);
      const focusCount = () => calls.filter(([name]) => name === "focus").length;
      const atStart = focusCount();
      expect(atStart).toBeGreaterThan(0);
      await act(async () => vi.advanceTimersByTime(50));
      expect(focusCount()).toBeGreaterThan(atStart);
      const afterFirstRepeat = focusCount();
      await act(async () => vi.advanceTimersByTime(150));
      expect(focusCount()).toBeGreaterThan(afterFirstRepeat);
    } finally {
      vi.useRealTimers();
    }
  });

  it("cancels on Escape even before the image has loaded", async () => {
    const { service, calls } = fakeService();
    await show(service);
    key("Escape");
    expect(calls).toContainEqual(["cancel"]);
  });

  it("takes the full screen on Enter, but not while composing or when a button has the focus", async () => {
    const { service, calls, load } = fakeService();
    await show(service);
    await load(ok(CAPTURE));
    key("Enter", { isComposing: true });
    buttons().cancel.focus();
    key("Enter");
    expect(calls.filter(([name]) => name === "full")).toEqual([]);

    (host.querySelector('[role="dialog"]') as HTMLElement).focus();
    key("Enter");
    await act(async () => undefined);
    expect(calls.filter(([name]) => name === "full")).toEqual([["full", CAPTURE.dataUrl]]);
  });

  it("sends the full screen once even when Enter is pressed again before it has gone out", async () => {
    const { service, calls, load } = fakeService();
    await show(service);
    await load(ok(CAPTURE));
    key("Enter");
    key("Enter");
    await act(async () => undefined);
    expect(calls.filter(([name]) => name === "full")).toHaveLength(1);
  });

  it("maps a drag onto the capture and finishes with that region", async () => {
    const { service, calls, load } = fakeService();
    const stage = await show(service);
    await load(ok(CAPTURE));
    pointer(stage, "pointerdown", 300, 200);
    expect(host.querySelector(".qf-overlay-dim")).toBeNull();
    pointer(stage, "pointermove", 200, 150);
    const selection = host.querySelector<HTMLElement>(".qf-overlay-selection");
    expect([selection?.style.left, selection?.style.top, selection?.style.width, selection?.style.height]).toEqual(["200px", "150px", "100px", "50px"]);
    pointer(stage, "pointerup", 100, 100);
    await act(async () => undefined);
    expect(host.querySelector(".qf-overlay-selection")).toBeNull();
    expect(calls.filter(([name]) => name === "region")).toEqual([["region", CAPTURE.dataUrl, { x: 200, y: 200, width: 400, height: 200 }]]);
  });

  it("does nothing for a click or a drag of four image pixels or less, and lets the user drag again", async () => {
    const { service, calls, load } = fakeService();
    const stage = await show(service);
    await load(ok(CAPTURE));
    pointer(stage, "pointerdown", 500, 500);
    pointer(stage, "pointerup", 500, 500);
    pointer(stage, "pointerdown", 500, 500);
    pointer(stage, "pointerup", 502, 700); // 4 image pixels wide
    await act(async () => undefined);
    expect(calls.filter(([name]) => name === "region")).toEqual([]);
    expect(host.querySelector(".qf-overlay-dim")).not.toBeNull();

    pointer(stage, "pointerdown", 500, 500);
    pointer(stage, "pointerup", 503, 503);
    await act(async () => undefined);
    expect(calls.filter(([name]) => name === "region")).toEqual([["region", CAPTURE.dataUrl, { x: 1000, y: 1000, width: 6, height: 6 }]]);
  });

  it("ignores presses on the stage until the image is loaded", async () => {
    const { service, calls } = fakeService();
    const stage = await show(service);
    pointer(stage, "pointerdown", 10, 10);
    pointer(stage, "pointerup", 400, 400);
    expect(host.querySelector(".qf-overlay-selection")).toBeNull();
    expect(calls.filter(([name]) => name === "region")).toEqual([]);
  });
});
