import { pageChannel } from "../services/coreChannel";
import { desktopSecretStore } from "./secretStore";

vi.mock("../services/coreChannel", () => ({ pageChannel: { invoke: vi.fn(), isDesktopShell: vi.fn() } }));

const invokeMock = vi.mocked(pageChannel.invoke);
const isDesktopShell = pageChannel.isDesktopShell;

describe("desktopSecretStore", () => {
  beforeEach(() => {
    invokeMock.mockReset();
    invokeMock.mockResolvedValue(null);
  });

  it("is absent outside the desktop shell", () => {
    vi.mocked(isDesktopShell).mockReturnValue(false);
    expect(desktopSecretStore()).toBeNull();
  });

  it("reaches the core's secrets service by the field's dotted path", async () => {
    vi.mocked(isDesktopShell).mockReturnValue(true);
    const store = desktopSecretStore();
    invokeMock.mockResolvedValueOnce("s3-secret");
    await expect(store?.get("customS3.secretAccessKey")).resolves.toBe("s3-secret");
    await store?.set("customSftp.password", "pw");
    await store?.delete("aiApiKey");
    expect(invokeMock.mock.calls).toEqual([
      ["plugin:secrets|get", { key: "customS3.secretAccessKey" }],
      ["plugin:secrets|set", { key: "customSftp.password", value: "pw" }],
      ["plugin:secrets|delete", { key: "aiApiKey" }],
    ]);
  });

  it("passes a refusal of the core on to the caller", async () => {
    vi.mocked(isDesktopShell).mockReturnValue(true);
    invokeMock.mockRejectedValueOnce(new Error("No such secret collection"));
    await expect(desktopSecretStore()?.get("aiApiKey")).rejects.toThrow("No such secret collection");
  });
});
