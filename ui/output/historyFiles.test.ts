import { fakeInvoke } from "../services/fakeInvoke";
import { createHistoryFiles, type HistoryFilesShell } from "./historyFiles";

function shellWith(reply: (command: string, args?: Record<string, unknown>) => unknown, available = true) {
  const calls: [string, Record<string, unknown> | undefined][] = [];
  const shell: HistoryFilesShell = {
    isAvailable: () => available,
    invoke: fakeInvoke((command, args) => {
      calls.push([command, args]);
      return reply(command, args);
    }),
  };
  return { files: createHistoryFiles(shell), calls };
}

// A 1 × 1 PNG, whole: signature, IHDR, IDAT and IEND.
const WHOLE_PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";

const failing = (message: string) => () => {
  throw new Error(message);
};

describe("historyFiles", () => {
  it("saves the payload after the first comma and returns the file path", async () => {
    const { files, calls } = shellWith(() => "/p/screenshot-1.png");
    expect(await files.saveOriginalScreenshot("data:image/png;base64,AAAA")).toEqual({ ok: true, data: { filePath: "/p/screenshot-1.png" } });
    expect(calls).toEqual([["save_history_screenshot", { pngBase64: "AAAA" }]]);
    expect(await files.saveOriginalScreenshot("")).toEqual({ ok: false, error: { key: "errors.missing_screenshot_data" } });
    expect(await files.saveOriginalScreenshot("no comma")).toEqual({ ok: false, error: { key: "errors.invalid_image_data" } });
  });

  describe("a capture the page holds as a blob of what the core served", () => {
    const HELD = "blob:quillframe://app/5e1d";
    const SERVED = "quillframe://app/captures/5e1d.png";

    function heldShell(reply: (args?: Record<string, unknown>) => unknown) {
      const calls: unknown[] = [];
      const reads: string[] = [];
      const files = createHistoryFiles({
        isAvailable: () => true,
        invoke: fakeInvoke((_command, args) => {
          calls.push(args?.pngBase64);
          return reply(args);
        }),
        servedUrlOf: (url) => (url === HELD ? SERVED : null),
        readAsDataUrl: async (url) => {
          reads.push(url);
          return "data:image/png;base64,QkxPQg==";
        },
      });
      return { files, calls, reads };
    }

    it.each([
      ["the core still holds it: it writes its own bytes", () => "/p/screenshot-2.png", { ok: true, data: { filePath: "/p/screenshot-2.png" } }, [SERVED], []],
      [
        "the core has let it go: the page's bytes are sent instead",
        (args?: Record<string, unknown>) => {
          if (args?.pngBase64 === SERVED) throw new Error("errors.capture_no_longer_available");
          return "/p/screenshot-3.png";
        },
        { ok: true, data: { filePath: "/p/screenshot-3.png" } },
        [SERVED, "QkxPQg=="],
        [HELD],
      ],
      [
        "another failure is reported as it is",
        () => {
          throw new Error("errors.export.couldNotSaveScreenshot");
        },
        { ok: false, error: { key: "errors.export.couldNotSaveScreenshot" } },
        [SERVED],
        [],
      ],
    ])("%s", async (_case, reply, expected, sent, read) => {
      const { files, calls, reads } = heldShell(reply);
      expect(await files.saveOriginalScreenshot(HELD)).toEqual(expected);
      expect(calls).toEqual(sent);
      expect(reads).toEqual(read);
    });
  });

  it("decodes the core's save error, with its fallback", async () => {
    const encoded = shellWith(failing('{"key":"errors.invalidPngBase64","params":{"error":"Invalid padding."}}'));
    expect(await encoded.files.saveOriginalScreenshot("data:,A")).toEqual({
      ok: false, error: { key: "errors.invalidPngBase64", params: { error: "Invalid padding." } },
    });
    expect(await shellWith(failing("")).files.saveOriginalScreenshot("data:,A")).toEqual({
      ok: false, error: { key: "Failed to save screenshot" },
    });
  });

  it("keeps no file outside the shell", async () => {
    const { files, calls } = shellWith(() => "never", false);
    expect(await files.saveOriginalScreenshot("data:image/png;base64,AAAA")).toEqual({ ok: true, data: { filePath: null } });
    expect(await files.loadOriginalScreenshot("/p/a.png", "data:kept")).toEqual({ ok: true, data: "data:kept" });
    expect(await files.deleteOriginalScreenshot("/p/a.png")).toEqual({ ok: true, data: true });
    expect(await files.getHistoryDir()).toEqual({ ok: false, error: { key: "errors.history_folder_is_only_available_in_the_desktop" } });
    expect(await files.openHistoryFolder()).toEqual({ ok: false, error: { key: "errors.history_folder_is_only_available_in_the_desktop" } });
    expect(calls).toEqual([]);
  });

  it("loads from the file as a PNG data URL, else from the kept data URL", async () => {
    const { files, calls } = shellWith(() => WHOLE_PNG);
    expect(await files.loadOriginalScreenshot("/p/a.png", null)).toEqual({ ok: true, data: `data:image/png;base64,${WHOLE_PNG}` });
    expect(calls).toEqual([["load_history_screenshot", { path: "/p/a.png" }]]);
    expect(await files.loadOriginalScreenshot(null, "data:kept")).toEqual({ ok: true, data: "data:kept" });
    expect(await files.loadOriginalScreenshot(null, null)).toEqual({ ok: false, error: { key: "errors.history_screenshot_not_available" } });
    const gone = shellWith(failing("No such file or directory"));
    expect(await gone.files.loadOriginalScreenshot("/p/gone.png", null)).toEqual({ ok: false, error: { key: "No such file or directory" } });
  });

  it("refuses a file that is not a whole PNG as damaged instead of handing on what cannot be shown", async () => {
    const bytes = atob(WHOLE_PNG);
    for (const damaged of [btoa(bytes.slice(0, -5)), btoa("not a png at all, but text"), ""]) {
      const { files } = shellWith(() => damaged);
      expect(await files.loadOriginalScreenshot("/p/a.png", null)).toEqual({
        ok: false, error: { key: "errors.history_screenshot_is_damaged_or_incomplete" },
      });
    }
  });

  it("deletes through the core only with a path", async () => {
    const { files, calls } = shellWith(() => null);
    expect(await files.deleteOriginalScreenshot(null)).toEqual({ ok: true, data: true });
    expect(await files.deleteOriginalScreenshot("/p/a.png")).toEqual({ ok: true, data: true });
    expect(calls).toEqual([["delete_history_screenshot", { path: "/p/a.png" }]]);
    expect(await shellWith(failing("")).files.deleteOriginalScreenshot("/p/a.png")).toEqual({
      ok: false, error: { key: "Failed to delete screenshot" },
    });
  });

  it("shows folder errors as their raw text, not parsed", async () => {
    const raw = '{"key":"x"}';
    expect(await shellWith(failing(raw)).files.openHistoryFolder()).toEqual({ ok: false, error: { key: raw } });
    expect(await shellWith(failing("")).files.openHistoryFolder()).toEqual({ ok: false, error: { key: "Failed to open history folder" } });
    expect(await shellWith(failing("")).files.getHistoryDir()).toEqual({ ok: false, error: { key: "Failed to resolve history folder" } });
    expect(await shellWith(() => "/p/Quillframe").files.getHistoryDir()).toEqual({ ok: true, data: "/p/Quillframe" });
  });
});
