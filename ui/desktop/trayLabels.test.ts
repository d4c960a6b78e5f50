import { initI18n } from "../i18n";
import type { CoreChannel } from "../services/coreChannel";
import { syncTrayLabels } from "./trayLabels";

function channel(inShell: boolean, reply: () => Promise<unknown>) {
  const invoke = vi.fn(reply);
  const core = { isDesktopShell: () => inShell, invoke } as unknown as CoreChannel;
  return { core, invoke };
}

describe("syncTrayLabels", () => {
  beforeEach(async () => {
    await initI18n("en");
  });

  it("sends the four labels in the current language", async () => {
    const { core, invoke } = channel(true, () => Promise.resolve(null));
    await syncTrayLabels(core);
    expect(invoke).toHaveBeenCalledExactlyOnceWith("update_tray_labels", {
      labels: { show: "Show window", capture: "Take screenshot", captureDelay: "Take delayed screenshot", quit: "Quit" },
    });
  });

  it("ignores a core that refuses the labels", async () => {
    const { core } = channel(true, () => Promise.reject(new Error("tray items are not registered")));
    await expect(syncTrayLabels(core)).resolves.toBeUndefined();
  });

  it("does nothing outside the desktop shell", async () => {
    const { core, invoke } = channel(false, () => Promise.resolve(null));
    await syncTrayLabels(core);
    expect(invoke).not.toHaveBeenCalled();
  });
});
