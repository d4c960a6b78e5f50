import { cloneDefaults, type CustomS3UploadSettings, type CustomSftpUploadSettings } from "../../settings/settingsModel";
import { fail, ok } from "../../services/result";
import { fakeUploadFetch } from "./fakeUploadFetch";
import { listUploadProviders } from "./listUploadProviders";
import { createUploadDispatcher } from "./uploadDispatcher";
import type { UploadFetch } from "./uploadTypes";

const PNG = btoa("\x89PNG\r\n\x1a\n");

function dispatcherWith(fetchFn: UploadFetch) {
  const sent: { target: string; config: unknown; filename: string | undefined }[] = [];
  const dispatcher = createUploadDispatcher({
    fetchFor: () => fetchFn,
    remoteFor: () => ({
      uploadViaSftp: (config: CustomSftpUploadSettings, _png: string, filename: string | undefined) => {
        sent.push({ target: "sftp", config, filename });
        return Promise.resolve(ok("https://cdn.example/a.png"));
      },
      uploadViaS3: (config: CustomS3UploadSettings, _png: string, filename: string | undefined) => {
        sent.push({ target: "s3", config, filename });
        return Promise.resolve(config.bucket === "denied" ? fail("errors.s3.uploadFailed", { status: 403 }) : ok("https://s3.example/a.png"));
      },
    }),
  });
  return { dispatcher, sent };
}

const sftp = (patch: Partial<CustomSftpUploadSettings>): CustomSftpUploadSettings => ({
  ...cloneDefaults().customSftp,
  enabled: true,
  host: "h",
  username: "u",
  remotePath: "/srv",
  publicBaseUrl: "https://cdn.example",
  ...patch,
});
const s3 = (patch: Partial<CustomS3UploadSettings>): CustomS3UploadSettings => ({
  ...cloneDefaults().customS3,
  enabled: true,
  bucket: "b",
  region: "r",
  accessKeyId: "AK",
  secretAccessKey: "SK",
  ...patch,
});

describe("listUploadProviders", () => {
  it("holds the five hosts, then S3, then the custom server, or nothing when uploads are off", () => {
    const settings = cloneDefaults();
    expect(listUploadProviders(settings).map((entry) => entry.label)).toEqual(["Imgur", "ImgBB", "Freeimage", "Catbox", "Litterbox"]);
    const both = { ...settings, customSftp: sftp({ label: " ", protocol: "ftps" }), customS3: s3({ label: "" }) };
    expect(listUploadProviders(both).slice(5)).toEqual([
      { id: "custom_s3", label: "Amazon S3" },
      { id: "custom_sftp", label: "Custom FTPS" },
    ]);
    expect(listUploadProviders({ ...both, customSftp: sftp({ label: " Mine " }) }).at(-1)?.label).toBe("Mine");
    expect(listUploadProviders({ ...both, uploadEnabled: false })).toEqual([]);
    expect(listUploadProviders({ ...both, localOnlyMode: true })).toEqual([]);
  });
});

describe("uploadDispatcher", () => {
  it("returns the host's link as { url }, refuses an empty payload and an unknown id", async () => {
    const { dispatcher } = dispatcherWith(fakeUploadFetch(() => ({ status: 200, body: "https://files.catbox.moe/q.png" })).fetchFn);
    expect(await dispatcher.upload("catbox", PNG)).toEqual({ ok: true, data: { url: "https://files.catbox.moe/q.png" } });
    expect(await dispatcher.upload("catbox", "")).toEqual({ ok: false, error: { key: "status.nothing_to_upload" } });
    expect(await dispatcher.upload("dropbox", PNG)).toEqual({ ok: false, error: { key: "Unknown upload provider" } });
    expect([...dispatcher.providerMap.keys()]).toEqual(["imgur", "imgbb", "freeimage", "catbox", "litterbox", "custom_s3", "custom_sftp"]);
  });

  it("turns a thrown network failure into its message, or 'Upload failed' without one", async () => {
    const { dispatcher } = dispatcherWith(() => Promise.reject(new Error("The request to catbox.moe failed: refused")));
    expect(await dispatcher.upload("catbox", PNG)).toEqual({ ok: false, error: { key: "The request to catbox.moe failed: refused" } });
    const silent = dispatcherWith(() => Promise.reject(new Error(""))).dispatcher;
    expect(await silent.upload("litterbox", PNG)).toEqual({ ok: false, error: { key: "status.upload_failed" } });
  });

  it("shows a core error that names a catalogue key as that key with its parameters", async () => {
    const timedOut = '{"key":"errors.http.requestTimedOut","params":{"host":"catbox.moe","seconds":30}}';
    const { dispatcher } = dispatcherWith(() => Promise.reject(new Error(timedOut)));
    expect(await dispatcher.upload("catbox", PNG)).toEqual({
      ok: false,
      error: { key: "errors.http.requestTimedOut", params: { host: "catbox.moe", seconds: 30 } },
    });
  });

  it.each([
    [undefined, "Custom SFTP provider is not configured"],
    [sftp({ enabled: false }), "Custom SFTP provider is not configured"],
    [sftp({ host: "  " }), "Custom SFTP settings are incomplete"],
    [sftp({ username: "" }), "Custom SFTP settings are incomplete"],
    [sftp({ remotePath: " " }), "Custom SFTP settings are incomplete"],
    [sftp({ publicBaseUrl: " " }), "Custom SFTP public base URL is required"],
  ])("custom SFTP checks %#: %s", async (customSftp, message) => {
    const { dispatcher, sent } = dispatcherWith(fakeUploadFetch(() => ({ status: 500, body: "" })).fetchFn);
    expect(await dispatcher.upload("custom_sftp", PNG, customSftp === undefined ? {} : { customSftp })).toEqual({
      ok: false,
      error: { key: message },
    });
    expect(sent).toEqual([]);
  });

  it.each([
    [undefined, "Amazon S3 provider is not configured"],
    [s3({ enabled: false }), "Amazon S3 upload is disabled"],
    [s3({ bucket: " " }), "S3 bucket is required"],
    [s3({ region: "" }), "S3 region is required"],
    [s3({ authMethod: "accessKey", accessKeyId: "", secretAccessKey: "" }), "S3 access key ID is required"],
    [s3({ secretAccessKey: " " }), "S3 secret access key is required"],
  ])("custom S3 checks %#: %s", async (customS3, message) => {
    const { dispatcher, sent } = dispatcherWith(fakeUploadFetch(() => ({ status: 500, body: "" })).fetchFn);
    expect(await dispatcher.upload("custom_s3", PNG, customS3 === undefined ? {} : { customS3 })).toEqual({ ok: false, error: { key: message } });
    expect(sent).toEqual([]);
  });

  it("hands the custom targets to the core with the effective S3 method and the file name", async () => {
    const { dispatcher, sent } = dispatcherWith(fakeUploadFetch(() => ({ status: 500, body: "" })).fetchFn);
    const unknownMethod = s3({ authMethod: "sts" as never, accessKeyId: "", secretAccessKey: "" });
    expect(await dispatcher.upload("custom_s3", PNG, { customS3: unknownMethod, filename: "f.png" })).toMatchObject({ ok: true });
    expect(await dispatcher.upload("custom_sftp", PNG, { customSftp: sftp({}) })).toEqual({ ok: true, data: { url: "https://cdn.example/a.png" } });
    expect(await dispatcher.upload("custom_s3", PNG, { customS3: s3({ bucket: "denied" }) })).toEqual({
      ok: false,
      error: { key: "errors.s3.uploadFailed", params: { status: 403 } },
    });
    expect(sent[0]).toEqual({ target: "s3", config: { ...unknownMethod, authMethod: "none" }, filename: "f.png" });
    expect(sent[1]).toMatchObject({ target: "sftp", filename: undefined });
  });
});
