import { fail, ok, type Result } from "../../services/result";
import type { UploadOptions } from "../../output/upload/uploadTypes";
import { createTestKit, fakeImage, type TestKit } from "./editorStoreTestKit";
import type { UploadPort } from "./ports";

interface Sent {
  providerId: string;
  pngBase64: string;
  options: UploadOptions;
  signal: AbortSignal;
}

/** An upload port whose upload waits until the test answers it. */
function uploadFake(copied: Result<true> = ok(true)) {
  const sent: Sent[] = [];
  const copiedTexts: string[] = [];
  let answer: (result: Result<{ url: string }>) => void = () => undefined;
  const port: UploadPort = {
    upload: (providerId, pngBase64, options, signal) => {
      sent.push({ providerId, pngBase64, options, signal });
      return new Promise((resolve) => (answer = resolve));
    },
    copyText: async (text) => {
      copiedTexts.push(text);
      return copied;
    },
  };
  return { port, sent, copiedTexts, answer: (result: Result<{ url: string }>) => answer(result) };
}

async function kitWith(fake: ReturnType<typeof uploadFake>, image = true) {
  const kit = createTestKit({ upload: fake.port, exportPng: async () => ok("data:image/png;base64,RkxBVA==") });
  if (image) await kit.store.getState().loadImageDataUrl(fakeImage(10, 5));
  return kit;
}

const state = (kit: TestKit) => kit.store.getState();
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("uploadExport", () => {
  it("shows the upload running, sends the payload with the settings' targets and copies the link", async () => {
    const fake = uploadFake();
    const kit = await kitWith(fake);
    const running = state(kit).uploadExport("catbox");
    expect(state(kit).statusMessage).toEqual({ key: "status.uploading" });
    expect(state(kit).uploadPending).toBe(true);
    await settle();
    const { providerId, pngBase64, options } = fake.sent[0] as Sent;
    expect([providerId, pngBase64]).toEqual(["catbox", "RkxBVA=="]);
    expect(options.customSftp).toEqual(state(kit).settings.customSftp);
    expect(options.customS3).toEqual(state(kit).settings.customS3);
    expect(options.imgurClientId).toBe("4b1e9fa02c68d3e");
    expect(options.filename).toMatch(/\.png$/);
    fake.answer(ok({ url: "https://files.catbox.moe/a.png" }));
    await running;
    expect(fake.copiedTexts).toEqual(["https://files.catbox.moe/a.png"]);
    expect(state(kit).statusMessage).toEqual({ key: "status.link_copied_url", params: { url: "https://files.catbox.moe/a.png" } });
    expect(state(kit).uploadPending).toBe(false);
  });

  it("reports 'Uploaded' with the link when it cannot be copied, and a failure as it stands", async () => {
    const fake = uploadFake(fail("Copy failed"));
    const kit = await kitWith(fake);
    const first = state(kit).uploadExport("imgur");
    await settle();
    fake.answer(ok({ url: "https://i.imgur.com/x.png" }));
    await first;
    expect(state(kit).statusMessage).toEqual({ key: "status.uploaded_url", params: { url: "https://i.imgur.com/x.png" } });

    const second = state(kit).uploadExport("imgur");
    await settle();
    fake.answer(fail("Imgur upload failed (429)"));
    await second;
    expect(state(kit).statusMessage).toEqual({ key: "Imgur upload failed (429)" });
  });

  it.each([
    [{ localOnlyMode: true }, true, "status.image_upload_is_unavailable_in_local_only_mode"],
    [{ uploadEnabled: false }, true, "status.image_upload_is_disabled_in_settings"],
    [{}, false, "status.nothing_to_upload"],
  ])("refuses with %j and image %s", async (patch, image, key) => {
    const fake = uploadFake();
    const kit = await kitWith(fake, image);
    kit.store.setState({ settings: { ...state(kit).settings, ...patch } });
    await state(kit).uploadExport("catbox");
    expect(state(kit).statusMessage).toEqual({ key });
    expect(fake.sent).toEqual([]);
  });

  it("cancelling aborts the request and a late answer changes nothing", async () => {
    const fake = uploadFake();
    const kit = await kitWith(fake);
    const running = state(kit).uploadExport("litterbox");
    await settle();
    state(kit).cancelUpload();
    expect(fake.sent[0]?.signal.aborted).toBe(true);
    expect(state(kit).statusMessage).toEqual({ key: "errors.upload.cancelled" });
    expect(state(kit).uploadPending).toBe(false);
    fake.answer(ok({ url: "https://litter.catbox.moe/late.png" }));
    await running;
    expect(fake.copiedTexts).toEqual([]);
    expect(state(kit).statusMessage).toEqual({ key: "errors.upload.cancelled" });
  });

  it("leaves a breadcrumb trail of host and outcome, without the link", async () => {
    const fake = uploadFake();
    const trail: string[] = [];
    const kit = createTestKit({
      upload: fake.port,
      exportPng: async () => ok("data:image/png;base64,RkxBVA=="),
      breadcrumb: (event, detail) => trail.push(`${event} ${detail ?? ""}`.trim()),
    });
    await kit.store.getState().loadImageDataUrl(fakeImage(10, 5));
    trail.length = 0;
    const done = state(kit).uploadExport("catbox");
    await settle();
    fake.answer(ok({ url: "https://files.catbox.moe/secret-name.png" }));
    await done;
    const failed = state(kit).uploadExport("imgbb");
    await settle();
    fake.answer(fail("ImgBB upload failed (403)"));
    await failed;
    const cancelled = state(kit).uploadExport("litterbox");
    await settle();
    state(kit).cancelUpload();
    fake.answer(ok({ url: "https://litter.catbox.moe/late.png" }));
    await cancelled;
    expect(trail).toEqual([
      "upload.start catbox",
      "upload.done catbox",
      "upload.start imgbb",
      "upload.fail imgbb ImgBB upload failed (403)",
      "upload.start litterbox",
      "upload.cancelled litterbox",
    ]);
  });
});
