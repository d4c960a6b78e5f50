import { clearBreadcrumbs } from "../services/breadcrumbs";
import { buildCrashContext, setCrashContextProvider } from "../services/crashContext";
import { createTestKit, fakeImage } from "../editor/store/editorStoreTestKit";
import { mainViewCrashFacts } from "./mainViewCrashFacts";

const PLANTED = {
  aiApiKey: "sk-pl4ntedAiKey0000000000000000",
  sftpPassword: "pl4ntedSftpPassword",
  passphrase: "pl4ntedPassphrase",
  s3Secret: "pl4ntedS3SecretAccessKey",
  ocrWord: "Pl4ntedRecognisedWord",
  imageBytes: "iVBORw0KGgoPl4ntedImageBytes",
} as const;

describe("the main view's crash facts", () => {
  beforeEach(clearBreadcrumbs);

  it("carry no secret of the settings, no image and no recognised text into the report context", async () => {
    const kit = createTestKit();
    await kit.store.getState().loadImageDataUrl(fakeImage(40, 20, PLANTED.imageBytes));
    const state = kit.store.getState();
    kit.store.setState({
      settings: {
        ...state.settings,
        aiApiKey: PLANTED.aiApiKey,
        customSftp: { ...state.settings.customSftp, password: PLANTED.sftpPassword, privateKeyPassphrase: PLANTED.passphrase },
        customS3: { ...state.settings.customS3, secretAccessKey: PLANTED.s3Secret },
      },
      ocrResult: {
        text: `Total ${PLANTED.ocrWord}`,
        tokens: [{ text: PLANTED.ocrWord, bbox: { x0: 1, y0: 1, x1: 9, y1: 5 } }],
        imageFingerprint: "fp",
      },
      ocrPanelOpen: true,
    });

    const remove = setCrashContextProvider(() => mainViewCrashFacts(kit.store.getState()));
    const context = buildCrashContext({ href: "quillframe://app/index.html?label=main" }) ?? "";
    remove();

    expect(context).toContain("hasImage: true");
    expect(context).toContain("ocrPanelOpen: true");
    expect(kit.store.getState().imageDataUrl).toContain(PLANTED.imageBytes);
    for (const planted of Object.values(PLANTED)) expect(context).not.toContain(planted);
  });
});
