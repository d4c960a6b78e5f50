import { clearBreadcrumbs, listBreadcrumbs, recordBreadcrumb } from "./breadcrumbs";
import { buildCrashContext, setCrashContextProvider } from "./crashContext";
import { readPendingCrash, type CrashStorage } from "./crashRecord";
import { crashFromErrorEvent, crashFromRejection, crashFromRenderFailure, recordCrash, recordCrashInput } from "./crashReporter";

function memory(): CrashStorage {
  const values = new Map<string, string>();
  return {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, value),
    removeItem: (key) => void values.delete(key),
  };
}

const circular: Record<string, unknown> = {};
circular.self = circular;

describe("recording a crash", () => {
  beforeEach(clearBreadcrumbs);

  it("stores a scrubbed record and leaves a breadcrumb", () => {
    const storage = memory();
    const crash = recordCrash("failed at /home/alice/project/file", "at f (/home/alice/a.js:1:2)", { name: "Error", lineno: 3, colno: Number.NaN }, {
      storage,
      now: new Date("2026-05-06T07:08:09.010Z"),
      context: () => null,
    });
    expect(crash).toMatchObject({
      errorMessage: "failed at /home/<user>/project/file",
      stack: "at f (/home/<user>/a.js:1:2)",
      source: "manual",
      lineno: 3,
      colno: null,
      occurredAt: "2026-05-06T07:08:09.010Z",
    });
    expect(readPendingCrash(storage)).toEqual(crash);
    expect(listBreadcrumbs()).toEqual(["07:08:09.010 crash.recorded manual"]);
  });

  it("keeps planted secrets, image data and recognised text out of the context", () => {
    recordBreadcrumb("upload.start", "Authorization: Bearer pl4ntedT0kenValue99");
    const remove = setCrashContextProvider(() => ({
      hasImage: true,
      imageChars: 123456,
      statusMessage: "saved to /home/alice/Pictures/shot.png",
      activeTool: { name: "text", draft: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAE" },
      ocrScanning: false,
    }));
    const context = buildCrashContext({ href: "quillframe://app/index.html?label=main", online: true, deviceMemory: undefined }) ?? "";
    remove();
    expect(context).toContain("href: quillframe://quillframe.localhost/index.html?label=main");
    expect(context).toContain("statusMessage: saved to /home/<user>/Pictures/shot.png");
    expect(context).toContain("imageChars: 123456");
    expect(context).not.toContain("deviceMemory");
    for (const planted of ["pl4ntedT0kenValue99", "iVBORw0KGgo", "alice"]) expect(context).not.toContain(planted);
    expect(context).toMatch(/--- Breadcrumbs ---\n\d\d:\d\d:\d\d\.\d{3} upload\.start Authorization: Bearer <redacted>$/);
  });

  it("marks a failing context provider", () => {
    const remove = setCrashContextProvider(() => {
      throw new Error("store gone");
    });
    expect(buildCrashContext({})).toBe("--- Context ---\nappContextError: true");
    remove();
    expect(buildCrashContext({})).toBe("--- Context ---");
  });
});

describe("what a crash is recorded from", () => {
  it.each([
    ["an error", new TypeError("bad"), "bad", "TypeError"],
    ["an error without message", Object.assign(new RangeError(""), { name: "RangeError" }), "RangeError", "RangeError"],
    ["a text", "it broke", "it broke", null],
    ["an object", { code: 5 }, '{"code":5}', null],
    ["an object that cannot be serialised", circular, "[object Object]", null],
    ["nothing", undefined, "Unhandled rejection (undefined)", null],
    ["null", null, "Unhandled rejection (null)", null],
    ["a number", 42, "42", null],
  ])("an unhandled rejection with %s", (_, reason, message, name) => {
    const input = crashFromRejection(reason);
    expect(input.message).toBe(message);
    expect(input.details).toEqual({ source: "unhandledrejection", name });
  });

  it("an uncaught error event, falling back to the error's message", () => {
    const error = new Error("inner");
    const input = crashFromErrorEvent({ message: "", error, filename: "quillframe://app/a.js", lineno: 4, colno: Number.POSITIVE_INFINITY });
    expect(input).toEqual({
      message: "inner",
      stack: error.stack,
      details: { source: "error", name: "Error", filename: "quillframe://app/a.js", lineno: 4, colno: null },
    });
    expect(crashFromErrorEvent({ message: "", error: null, filename: "", lineno: 0, colno: 0 }).message).toBe("Unhandled error");
  });

  it("a render failure joins the component stack to the error's stack", () => {
    const error = new Error("layer missing");
    const storage = memory();
    const crash = recordCrashInput(crashFromRenderFailure(error, "\n    at Canvas\n    at MainView"), { storage, context: () => null });
    expect(crash.stack).toBe(`${error.stack ?? ""}\n\n    at Canvas\n    at MainView`);
    expect(crash).toMatchObject({ errorMessage: "layer missing", name: "Error", source: "react.render" });
    expect(crashFromRenderFailure("thrown text", null)).toEqual({ message: "Render error", stack: null, details: { source: "react.render", name: "Error" } });
  });
});
