import { applyUiLanguagePreference, i18n, initI18n } from "./catalogue";
import { formatUserMessage, translateMessage } from "./translate";

beforeAll(async () => {
  await initI18n("system", ["pl-PL", "de"]);
});

describe("translateMessage", () => {
  it.each([
    ["a key without parameters", { key: "status.uploading" }, "Uploading…"],
    ["a number parameter", { key: "status.capturing_in_seconds_s", params: { seconds: 3 } }, "Capturing in 3s…"],
    ["a fractional number", { key: "status.capturing_in_seconds_s", params: { seconds: 1.5 } }, "Capturing in 1.5s…"],
    [
      "two parameters",
      { key: "errors.s3.uploadFailed", params: { status: "403", message: "<Error><Code>AccessDenied</Code></Error>" } },
      "S3 upload failed (403): <Error><Code>AccessDenied</Code></Error>",
    ],
    [
      "markup and entities, shown literally",
      { key: "status.link_copied_url", params: { url: `https://x.test/?a=1&b="2"<script>` } },
      `Link copied: https://x.test/?a=1&b="2"<script>`,
    ],
    ["a count, which fills its placeholder", { key: "status.ocr_found_count_item_s", params: { count: 1 } }, "OCR found 1 item(s)"],
    [
      "a parameter that looks like a placeholder",
      { key: "status.uploaded_url", params: { url: "{{url}} and $t(tray.quit)" } },
      "Uploaded: {{url}} and $t(tray.quit)",
    ],
    ["a missing parameter, left unfilled", { key: "errors.upload.sftpConnectFailed" }, "SFTP connect failed: {{error}}"],
    ["a plain sentence that is not a key", { key: "Failed to persist settings" }, "Failed to persist settings"],
    [
      "a plain sentence with separators and braces",
      { key: "AI provider error (500): {{nope}} a:b.c", params: { nope: "x" } },
      "AI provider error (500): {{nope}} a:b.c",
    ],
    ["a key with a sub-family", { key: "errors.settings.invalidUiLanguage" }, 'uiLanguage must be "system" or a supported locale code'],
  ])("reads %s", (_case, message, text) => {
    expect(translateMessage(message)).toBe(text);
  });
});

describe("formatUserMessage", () => {
  it("looks a bare text up as a key and passes records through", () => {
    expect(formatUserMessage("tray.captureDelay")).toBe("Take delayed screenshot");
    expect(formatUserMessage("OCR cancelled")).toBe("OCR cancelled");
    expect(formatUserMessage({ key: "capture.delaySeconds", params: { seconds: 10 } })).toBe("Delay 10s");
  });
});

describe("language set-up", () => {
  it("sets up once and afterwards only switches", async () => {
    const first = await initI18n("en");
    const second = await initI18n("system", ["en_GB"]);
    expect(second).toBe(first);
    expect(first).toBe(i18n);
    expect(i18n.language).toBe("en");
  });

  it.each([
    ["en", "en"],
    ["system", "en"],
    ["fr", "en"],
  ])("applies the preference %j as %j", async (preference, language) => {
    await expect(applyUiLanguagePreference(preference, ["fr-FR"])).resolves.toBe(language);
    expect(i18n.language).toBe(language);
  });
});
