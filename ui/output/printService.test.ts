// @vitest-environment jsdom
import { escapeHtmlAttribute, printDataUrl, printFrameHtml, PRINT_AFTERPRINT_CLEANUP_MS, PRINT_FALLBACK_CLEANUP_MS, type PrintEnvironment } from "./printService";

interface Timer {
  run: () => void;
  delay: number;
  cleared: boolean;
}

function environment(overrides: Partial<PrintEnvironment> = {}) {
  const timers: Timer[] = [];
  const revoked: string[] = [];
  const env: PrintEnvironment = {
    document,
    fetchBlob: async () => new Blob(["png"], { type: "image/png" }),
    createObjectUrl: () => "blob:quillframe://app/1234",
    revokeObjectUrl: (url) => void revoked.push(url),
    setTimer: (run, delay) => {
      const timer = { run, delay, cleared: false };
      timers.push(timer);
      return timer;
    },
    clearTimer: (timer) => void ((timer as Timer).cleared = true),
    ...overrides,
  };
  return { env, timers, revoked };
}

type ImageState = { complete: boolean; naturalWidth: number; decodeFails?: boolean; loadEvent?: "load" | "error" } | null;

/**
 * jsdom loads a srcdoc frame but does not parse its document, so when the print frame appears
 * this puts the frame's image in place, in the state a test needs, and records print calls.
 */
function whenFrameAppears(image: ImageState, onPrint: (frame: HTMLIFrameElement) => void = () => undefined) {
  const observer = new MutationObserver(() => {
    const frame = document.querySelector("iframe");
    if (frame === null || frame.contentDocument === null || frame.contentWindow === null) return;
    observer.disconnect();
    const frameDocument = frame.contentDocument;
    if (image !== null) {
      const element = frameDocument.createElement("img");
      let width = image.complete ? image.naturalWidth : 0;
      Object.defineProperty(element, "complete", { get: () => image.complete });
      Object.defineProperty(element, "naturalWidth", { get: () => width });
      element.decode = () => (image.decodeFails === true ? Promise.reject(new Error("EncodingError")) : Promise.resolve());
      frameDocument.body.appendChild(element);
      if (!image.complete) {
        setTimeout(() => {
          width = image.loadEvent === "load" ? image.naturalWidth : 0;
          element.dispatchEvent(new Event(image.loadEvent ?? "load"));
        }, 5);
      }
    }
    frame.contentWindow.focus = () => undefined;
    frame.contentWindow.print = () => onPrint(frame);
  });
  observer.observe(document.body, { childList: true });
  return observer;
}

afterEach(() => {
  document.body.replaceChildren();
});

describe("printDataUrl", () => {
  it("prints the image in a hidden frame and cleans up once, 8 s after afterprint", async () => {
    const { env, timers, revoked } = environment();
    const printed: HTMLIFrameElement[] = [];
    whenFrameAppears({ complete: true, naturalWidth: 640 }, (frame) => printed.push(frame));

    expect(await printDataUrl("data:image/png;base64,AAAA", env)).toEqual({ ok: true, data: true });
    const frame = printed[0];
    if (frame === undefined) throw new Error("nothing was printed");
    expect(frame.getAttribute("aria-hidden")).toBe("true");
    expect(frame.title).toBe("Quillframe print frame");
    expect(frame.style.position).toBe("fixed");
    expect(frame.style.visibility).toBe("hidden");
    expect(frame.style.pointerEvents).toBe("none");
    expect(frame.style.zIndex).toBe("-1");
    expect(frame.srcdoc).toBe(printFrameHtml("blob:quillframe://app/1234"));
    expect(timers.map((timer) => timer.delay)).toEqual([PRINT_FALLBACK_CLEANUP_MS]);

    frame.contentWindow?.dispatchEvent(new Event("afterprint"));
    frame.contentWindow?.dispatchEvent(new Event("afterprint")); // a second one does not reschedule
    expect(timers.map((timer) => timer.delay)).toEqual([PRINT_FALLBACK_CLEANUP_MS, PRINT_AFTERPRINT_CLEANUP_MS]);
    expect(document.querySelector("iframe")).not.toBeNull();
    timers[1]?.run();
    expect(document.querySelector("iframe")).toBeNull();
    expect(revoked).toEqual(["blob:quillframe://app/1234"]);
    expect(timers[0]?.cleared).toBe(true);
    timers[0]?.run(); // the fallback after clean-up changes nothing
    expect(revoked).toHaveLength(1);
  });

  it("falls back to cleaning up after two minutes when afterprint never comes", async () => {
    const { env, timers, revoked } = environment();
    whenFrameAppears({ complete: true, naturalWidth: 10 });
    expect((await printDataUrl("data:image/png;base64,AAAA", env)).ok).toBe(true);
    timers[0]?.run();
    expect(document.querySelector("iframe")).toBeNull();
    expect(revoked).toHaveLength(1);
  });

  it("waits for an image still loading, and ignores a failed decode", async () => {
    const { env } = environment();
    const printed: HTMLIFrameElement[] = [];
    whenFrameAppears({ complete: false, naturalWidth: 20, loadEvent: "load", decodeFails: true }, (frame) => printed.push(frame));
    expect(await printDataUrl("data:image/png;base64,AAAA", env)).toEqual({ ok: true, data: true });
    expect(printed).toHaveLength(1);
  });

  it.each([
    ["an image that fails to load", { complete: false, naturalWidth: 0, loadEvent: "error" as const }, "Failed to load image for print"],
    ["an image without width", { complete: true, naturalWidth: 0 }, "Print image has no dimensions"],
    ["a frame without an image", null, "Print image missing"],
  ])("fails for %s and cleans up at once", async (_name, image, message) => {
    const { env, revoked } = environment();
    const printed: HTMLIFrameElement[] = [];
    whenFrameAppears(image, (frame) => printed.push(frame));
    expect(await printDataUrl("data:image/png;base64,AAAA", env)).toEqual({ ok: false, error: { key: message } });
    expect(printed).toEqual([]);
    expect(document.querySelector("iframe")).toBeNull();
    expect(revoked).toEqual(["blob:quillframe://app/1234"]);
  });

  it("turns a throwing print call into its message, cleaning up", async () => {
    const { env, revoked } = environment();
    whenFrameAppears({ complete: true, naturalWidth: 5 }, () => {
      throw new Error("Printing is disabled");
    });
    expect(await printDataUrl("data:image/png;base64,AAAA", env)).toEqual({ ok: false, error: { key: "Printing is disabled" } });
    expect(revoked).toHaveLength(1);
  });

  it("refuses empty input, a missing page and an unreadable data URL before making a frame", async () => {
    const { env } = environment({ fetchBlob: async () => Promise.reject(new TypeError("bad url")) });
    expect(await printDataUrl("", env)).toEqual({ ok: false, error: { key: "status.nothing_to_print" } });
    expect(await printDataUrl("data:x", { ...env, document: undefined })).toEqual({
      ok: false, error: { key: "Print is unavailable in this environment" },
    });
    expect(await printDataUrl("data:x", env)).toEqual({ ok: false, error: { key: "Failed to prepare print image" } });
    expect(document.querySelector("iframe")).toBeNull();
  });
});

describe("the print frame's document", () => {
  it("escapes the image address for its attribute and sets the page up for one image", () => {
    expect(escapeHtmlAttribute(`a&b"c<d>e`)).toBe("a&amp;b&quot;c&lt;d&gt;e");
    const html = printFrameHtml(`blob:x?a=1&b="2"<>`);
    expect(html).toContain(`<img src="blob:x?a=1&amp;b=&quot;2&quot;&lt;&gt;" alt="Screenshot">`);
    expect(html).toContain("<title>Quillframe Print</title>");
    expect(html).toContain('<meta charset="utf-8">');
    expect(html).toContain("@page { margin: 12mm; }");
    expect(html).toContain("max-width: 100%");
    expect(html).toContain("page-break-inside: avoid");
  });
});
