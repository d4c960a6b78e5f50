import { initI18n } from "../i18n";
import { invoke, isDesktopShell } from "./bridge";
import { syncTrayLabels } from "./tray";

vi.mock("./bridge", () => ({ invoke: vi.fn(), isDesktopShell: vi.fn() }));

const invokeMock = vi.mocked(invoke);

describe("syncTrayLabels", () => {
  beforeEach(async () => {
    await initI18n("en");
    invokeMock.mockReset();
  });

  it("sends the four labels in the current language", async () => {
    vi.mocked(isDesktopShell).mockReturnValue(true);
    invokeMock.mockResolvedValue(null);
    await syncTrayLabels();
    expect(invokeMock).toHaveBeenCalledExactlyOnceWith("update_tray_labels", {
      labels: { show: "Show window", capture: "Take screenshot", captureDelay: "Take delayed screenshot", quit: "Quit" },
    });
  });

  it("ignores a core that refuses the labels", async () => {
    vi.mocked(isDesktopShell).mockReturnValue(true);
    invokeMock.mockRejectedValue(new Error("tray items are not registered"));
    await expect(syncTrayLabels()).resolves.toBeUndefined();
  });

  it("does nothing outside the desktop shell", async () => {
    vi.mocked(isDesktopShell).mockReturnValue(false);
    await syncTrayLabels();
    expect(invokeMock).not.toHaveBeenCalled();
  });
});
