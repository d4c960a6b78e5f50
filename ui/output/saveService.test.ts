import { createFakeOutputShell } from "./fakeOutputShell";
import { validatePngBase64 } from "./pngPayload";
import { createSaveService, PNG_FILTER, SAVE_CANCELLED } from "./saveService";

function setUp(available = true) {
  const fake = createFakeOutputShell(available);
  const downloads: [string, string][] = [];
  const service = createSaveService({ shell: fake.shell, download: (url, name) => void downloads.push([url, name]) });
  return { fake, service, downloads };
}

describe("saveToDisk", () => {
  it("asks for a path with the suggested name and a PNG filter, then writes the payload there as chosen", async () => {
    const { fake, service } = setUp();
    fake.state.saveDialogAnswer = "/home/u/Desktop/shot"; // no extension: kept exactly as chosen
    expect(await service.saveToDisk("iVBORw0KGgo=", "quillframe-1.png")).toEqual({ ok: true, data: "/home/u/Desktop/shot" });
    expect(fake.state.calls[0]).toBe(`save_dialog ${JSON.stringify({ defaultPath: "quillframe-1.png", filters: [PNG_FILTER] })}`);
    expect(fake.state.savedFiles.get("/home/u/Desktop/shot")).toBe("iVBORw0KGgo=");
  });

  it("reports a cancelled dialog as 'Save cancelled' and writes nothing", async () => {
    const { fake, service } = setUp();
    expect(await service.saveToDisk("iVBORw0KGgo=", "a.png")).toEqual({ ok: false, error: { key: SAVE_CANCELLED } });
    expect(fake.state.savedFiles.size).toBe(0);
  });

  it("passes the core's error on, decoded, with 'Save failed' as the fallback", async () => {
    const { fake, service } = setUp();
    fake.state.saveDialogAnswer = "/x.png";
    fake.state.failNext.set("save_png_file", '{"key":"errors.invalidPngBase64","params":{"error":"Invalid padding."}}');
    expect(await service.saveToDisk("AAA=", "a.png")).toEqual({
      ok: false, error: { key: "errors.invalidPngBase64", params: { error: "Invalid padding." } },
    });
    fake.state.failNext.set("save_png_file", "Permission denied");
    expect(await service.saveToDisk("AAA=", "a.png")).toEqual({ ok: false, error: { key: "Permission denied" } });
    fake.state.failNext.set("save_png_file", "");
    expect(await service.saveToDisk("AAA=", "a.png")).toEqual({ ok: false, error: { key: "Save failed" } });
    expect(await service.saveToDisk("", "a.png")).toEqual({ ok: false, error: { key: "errors.nothing_to_save" } });
  });

  it("downloads under the suggested name outside the shell", async () => {
    const { service, downloads } = setUp(false);
    expect(await service.saveDataUrl("data:image/png;base64,AAAA", "shot.png")).toEqual({ ok: true, data: "shot.png" });
    expect(downloads).toEqual([["data:image/png;base64,AAAA", "shot.png"]]);
    expect(await service.saveDataUrl("data:image/png,AAAA", "shot.png")).toEqual({ ok: false, error: { key: "errors.invalid_png_data_url" } });
  });
});

describe("validatePngBase64", () => {
  it.each([
    [undefined, false],
    [null, false],
    ["", false],
    ["iVBORw0", false],
    ["iVBORw0K", true],
  ])("judges %j", (payload, valid) => {
    expect(validatePngBase64(payload)).toEqual(valid ? { ok: true, data: true } : { ok: false, error: { key: "errors.invalid_png_payload" } });
  });
});
