import { fail, ok, type Result } from "../../services/result";
import { createTestKit, fakeImage, type TestKit } from "./editorStoreTestKit";
import type { ExportRequest, OutputPort } from "./ports";
import type { PrintFinish, PrintStarted } from "../../output/printOutcome";

function outputFake() {
  const calls: string[] = [];
  const answers = {
    copy: ok({ willClear: false }) as Result<{ willClear: boolean }>,
    save: ok("/home/u/Pictures/shot.png") as Result<string>,
    print: ok({ dialog: "shown", finished: null }) as Result<PrintStarted>,
  };
  const output: OutputPort = {
    copyImage: async (dataUrl, ephemeral) => {
      calls.push(`copy ${dataUrl} ${ephemeral}`);
      return answers.copy;
    },
    saveImage: async (dataUrl, name) => {
      calls.push(`save ${dataUrl} ${name}`);
      return answers.save;
    },
    printImage: async (dataUrl) => {
      calls.push(`print ${dataUrl}`);
      return answers.print;
    },
  };
  return { output, calls, answers };
}

async function kitWithImage() {
  const requests: ExportRequest[] = [];
  let composed: Result<string> = ok("data:image/png;base64,FLAT");
  const fake = outputFake();
  const kit = createTestKit({
    output: fake.output,
    exportPng: async (request) => {
      requests.push(request);
      return composed;
    },
  });
  await kit.store.getState().loadImageDataUrl(fakeImage(10, 5));
  return { kit, requests, fake, failCompose: (key: string) => (composed = fail(key)) };
}

const status = (kit: TestKit) => kit.store.getState().statusMessage;

describe("copyExport", () => {
  it("flattens what is shown and reports the copy", async () => {
    const { kit, requests, fake } = await kitWithImage();
    const pending = kit.store.getState().copyExport();
    expect(status(kit)).toEqual({ key: "status.copying" });
    await pending;
    const state = kit.store.getState();
    expect(requests).toEqual([
      { imageDataUrl: fakeImage(10, 5), imageNaturalWidth: 10, imageNaturalHeight: 5, frameStyle: state.frameStyle, layers: state.layers },
    ]);
    expect(fake.calls).toEqual(["copy data:image/png;base64,FLAT false"]);
    expect(status(kit)).toEqual({ key: "status.copied_to_clipboard" });
  });

  it("passes the ephemeral setting and announces the timed clear", async () => {
    const { kit, fake } = await kitWithImage();
    await kit.store.getState().updateSettings({ ephemeralClipboard: true });
    fake.answers.copy = ok({ willClear: true });
    await kit.store.getState().copyExport();
    expect(fake.calls.at(-1)).toBe("copy data:image/png;base64,FLAT true");
    expect(status(kit)).toEqual({ key: "status.copied_to_clipboard_will_clear_in_60s" });
  });

  it("shows a failure of the export or of the copy", async () => {
    const { kit, fake, failCompose } = await kitWithImage();
    fake.answers.copy = fail("Cannot open display");
    await kit.store.getState().copyExport();
    expect(status(kit)).toEqual({ key: "Cannot open display" });
    failCompose("errors.canvas_is_unavailable");
    await kit.store.getState().copyExport();
    expect(status(kit)).toEqual({ key: "errors.canvas_is_unavailable" });
  });

  it("says there is nothing to copy, save or print without an image", async () => {
    const fake = outputFake();
    const kit = createTestKit({ output: fake.output, exportPng: async () => ok("data:x") });
    await kit.store.getState().copyExport();
    expect(status(kit)).toEqual({ key: "status.nothing_to_copy" });
    await kit.store.getState().saveExport();
    expect(status(kit)).toEqual({ key: "status.nothing_to_export" });
    await kit.store.getState().printExport();
    expect(status(kit)).toEqual({ key: "status.nothing_to_print" });
    expect(fake.calls).toEqual([]);
  });
});

describe("saveExport", () => {
  it("suggests the name from the pattern and reports the path written", async () => {
    const { kit, fake } = await kitWithImage();
    await kit.store.getState().updateSettings({ exportFilenamePattern: "{app} a:b" });
    const pending = kit.store.getState().saveExport();
    expect(status(kit)).toEqual({ key: "status.exporting" });
    await pending;
    expect(fake.calls).toEqual(["save data:image/png;base64,FLAT quillframe a-b.png"]);
    expect(status(kit)).toEqual({ key: "status.exported_path", params: { path: "/home/u/Pictures/shot.png" } });
  });

  it("clears the status when the dialog is cancelled and shows other failures", async () => {
    const { kit, fake } = await kitWithImage();
    fake.answers.save = fail("Save cancelled");
    await kit.store.getState().saveExport();
    expect(status(kit)).toBeNull();
    fake.answers.save = fail("Permission denied");
    await kit.store.getState().saveExport();
    expect(status(kit)).toEqual({ key: "Permission denied" });
  });
});

describe("printExport", () => {
  it("reports the opened dialog, then how it ended; or the failure", async () => {
    const { kit, fake } = await kitWithImage();
    let endDialog: (finish: PrintFinish) => void = () => undefined;
    fake.answers.print = ok({ dialog: "shown", finished: new Promise<PrintFinish>((resolve) => (endDialog = resolve)) });
    const pending = kit.store.getState().printExport();
    expect(status(kit)).toEqual({ key: "status.printing" });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(fake.calls).toEqual(["print data:image/png;base64,FLAT"]);
    expect(status(kit)).toEqual({ key: "status.print_dialog_opened" });
    endDialog({ outcome: "printed" });
    await pending;
    expect(status(kit)).toEqual({ key: "status.print_sent" });

    fake.answers.print = ok({ dialog: "cancelled", finished: null });
    await kit.store.getState().printExport();
    expect(status(kit)).toEqual({ key: "status.print_cancelled" });
    fake.answers.print = fail("Print image has no dimensions");
    await kit.store.getState().printExport();
    expect(status(kit)).toEqual({ key: "Print image has no dimensions" });
  });
});

describe("start at login", () => {
  it("stores the state only after the shell confirmed it; a failed read is ignored", async () => {
    let enabled = false;
    let refuse: string | null = null;
    const kit = createTestKit({
      autostart: {
        getStatus: async () => (refuse === null ? ok(enabled) : fail(refuse)),
        setEnabled: async (on) => {
          if (refuse !== null) return fail(refuse);
          enabled = on;
          return ok(on);
        },
      },
    });
    enabled = true;
    await kit.store.getState().refreshAutostart();
    expect(kit.store.getState().autostartEnabled).toBe(true);
    kit.store.getState().setStatusMessage({ key: "old" });
    await kit.store.getState().setAutostart(false);
    expect(kit.store.getState()).toMatchObject({ autostartEnabled: false, statusMessage: null });
    refuse = "Permission denied";
    await kit.store.getState().setAutostart(true);
    expect(kit.store.getState()).toMatchObject({ autostartEnabled: false, statusMessage: { key: "Permission denied" } });
    enabled = true;
    await kit.store.getState().refreshAutostart();
    expect(kit.store.getState().autostartEnabled).toBe(false);
  });

  it("reports that autostart needs the desktop app when no service is wired", async () => {
    const kit = createTestKit();
    await kit.store.getState().setAutostart(true);
    expect(kit.store.getState()).toMatchObject({
      autostartEnabled: false,
      statusMessage: { key: "errors.autostart_is_only_available_in_the_desktop_app" },
    });
  });
});
