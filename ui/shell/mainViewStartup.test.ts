import { DEFAULT_CAPTURE_ENVIRONMENT } from "../capture/captureEnvironment";
import { createTestKit, fakeImage } from "../editor/store/editorStoreTestKit";
import { pageChannel } from "../services/coreChannel";
import { createCaptureHotkeyRegistry, type GlobalShortcutShell } from "../desktop/captureHotkeyRegistry";
import { startCaptureShortcuts } from "../desktop/captureShortcutWiring";
import type { SystemClipboardCaptureService } from "../desktop/systemClipboardCaptureService";

const { emit } = pageChannel;
import { startMainView } from "./mainViewStartup";
import { fail, ok, type Result } from "../services/result";
import type { CaptureImage } from "../capture/servedCapture";

/** A desktop without global shortcuts (as on Wayland) and a clipboard watcher that never runs. */
const noShortcutShell: GlobalShortcutShell = {
  isAvailable: () => false,
  register: async () => undefined,
  unregister: async () => undefined,
  isRegistered: async () => false,
  listen: async () => () => undefined,
};
const idleClipboardWatcher: Pick<SystemClipboardCaptureService, "start" | "stopWatcher" | "isRunning" | "pollOnce"> = {
  start: async () => undefined,
  stopWatcher: () => undefined,
  isRunning: () => false,
  pollOnce: async () => undefined,
};

async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}

function startWith(
  showAppAfterCapture: boolean,
  onReady: () => void = () => undefined,
  captureImageUrl?: (image: string) => Promise<Result<CaptureImage>>,
  loadEnded?: (imageUrl: string) => void,
) {
  const kit = createTestKit();
  kit.store.setState({ settings: { ...kit.store.getState().settings, showAppAfterCapture } });
  const calls: string[] = [];
  const stop = startMainView({
    store: kit.store,
    revealMainWindow: async () => void calls.push("reveal"),
    syncTrayLabels: async () => void calls.push("tray"),
    onReady,
    ...(captureImageUrl === undefined ? {} : { captureImageUrl }),
    ...(loadEnded === undefined ? {} : { loadEnded }),
  });
  return { kit, calls, stop };
}

describe("main view start-up", () => {

  it("syncs the tray labels first and loads a finished capture with its status, then reveals the window", async () => {
    const { kit, calls, stop } = startWith(true);
    await settle();
    await emit("capture-finished", { dataUrl: fakeImage(640, 480) });
    await settle();
    const state = kit.store.getState();
    expect(state.imageDataUrl).toBe(fakeImage(640, 480));
    expect(state.statusMessage).toEqual({ key: "Screenshot captured" });
    expect(calls).toEqual(["tray", "reveal"]);
    stop();
  });

  it("loads a capture the core serves by URL as the image URL the page holds it at, with its header's size, then hands the URL over", async () => {
    const served = "quillframe://app/captures/0f1e.png";
    const asked: string[] = [];
    const ended: [string, string | null][] = [];
    // The test kit's decoder refuses this URL: the size can only come from the header.
    const held = "blob:quillframe://app/1";
    const { kit, calls, stop } = startWith(
      true,
      undefined,
      async (image) => {
        asked.push(image);
        return ok({ url: held, size: { width: 7680, height: 4320 } });
      },
      (url) => ended.push([url, kit.store.getState().imageDataUrl]),
    );
    await settle();
    await emit("capture-finished", { dataUrl: served });
    await settle();
    expect(asked).toEqual([served]);
    expect(kit.store.getState().imageDataUrl).toBe(held);
    expect([kit.store.getState().imageNaturalWidth, kit.store.getState().imageNaturalHeight]).toEqual([7680, 4320]);
    // Handed over only once the image is in place, so the store already reaches it.
    expect(ended).toEqual([[held, held]]);
    expect(calls).toEqual(["tray", "reveal"]);
    stop();
  });

  it("says the image failed to load and shows the window when a served capture cannot be read", async () => {
    const { kit, calls, stop } = startWith(false, undefined, async () => fail("status.failed_to_load_image"));
    await settle();
    await emit("capture-finished", { dataUrl: "quillframe://app/captures/gone.png" });
    await settle();
    expect(kit.store.getState().imageDataUrl).toBeNull();
    expect(kit.store.getState().statusMessage).toEqual({ key: "status.failed_to_load_image" });
    expect(calls).toEqual(["tray", "reveal"]);
    stop();
  });

  it("leaves the window hidden after a capture when showAppAfterCapture is off", async () => {
    const { kit, calls, stop } = startWith(false);
    await settle();
    await emit("capture-finished", { dataUrl: fakeImage(10, 10) });
    await settle();
    expect(kit.store.getState().imageNaturalWidth).toBe(10);
    expect(calls).toEqual(["tray"]);
    stop();
  });

  it("reveals the window and clears the status when the overlay is cancelled", async () => {
    const { kit, calls, stop } = startWith(true);
    await settle();
    kit.store.getState().setStatusMessage({ key: "status.select_a_region_on_your_screen" });
    await emit("capture-cancelled", {});
    expect(kit.store.getState().statusMessage).toBeNull();
    expect(calls).toEqual(["tray", "reveal"]);
    stop();
  });

  it("tells the user when the pages were reloaded after the web process ended", async () => {
    const { kit, calls, stop } = startWith(true);
    await settle();
    await emit("web-process-restarted", null);
    expect(kit.store.getState().statusMessage).toEqual({ key: "status.web_process_restarted" });
    expect(calls).toEqual(["tray"]);
    stop();
  });

  it.each([[null], [{}], [{ dataUrl: 3 }], [{ dataUrl: "" }]])("ignores a capture-finished payload of %j", async (payload) => {
    const { kit, stop } = startWith(true);
    await settle();
    await emit("capture-finished", payload);
    await settle();
    expect(kit.store.getState().imageDataUrl).toBeNull();
    stop();
  });

  it("starts an interactive capture on tray-capture and a delayed one on tray-capture-delay", async () => {
    const { kit, stop } = startWith(true);
    const started: string[] = [];
    kit.store.setState({
      startInteractiveCapture: async () => void started.push("now"),
      captureDelayed: async (delayMs?: number) => void started.push(`delayed ${String(delayMs)}`),
    });
    await settle();
    await emit("tray-capture", null);
    await emit("tray-capture-delay", null);
    await emit("tray-capture", null);
    await emit("tray-capture-delay", { delayMs: 3000 });
    for (const ignored of [{}, { delayMs: "3000" }, { delayMs: -1 }, { delayMs: Number.NaN }]) await emit("tray-capture-delay", ignored);
    expect(started).toEqual(["now", "delayed undefined", "now", "delayed 3000", ...Array(4).fill("delayed undefined")]);
    stop();
    await emit("tray-capture", null);
    expect(started).toHaveLength(8);
  });

  it("is ready only once it listens: a capture emitted as soon as it is ready is loaded", async () => {
    const kit = createTestKit();
    const loaded = new Promise<string | null>((resolve) => {
      startMainView({
        store: kit.store,
        revealMainWindow: async () => undefined,
        syncTrayLabels: async () => undefined,
        onReady: () => {
          void emit("capture-finished", { dataUrl: fakeImage(7, 7) }).then(async () => {
            await settle();
            resolve(kit.store.getState().imageDataUrl);
          });
        },
      });
    });
    expect(await loaded).toBe(fakeImage(7, 7));
  });

  it("stops handling events once the view has gone, also for subscriptions still in flight", async () => {
    const ready = vi.fn();
    const { kit, calls, stop } = startWith(true, ready);
    stop(); // before the subscriptions have completed
    await settle();
    await emit("capture-finished", { dataUrl: fakeImage(5, 5) });
    await emit("capture-cancelled", {});
    await settle();
    expect(kit.store.getState().imageDataUrl).toBeNull();
    expect(calls).toEqual(["tray"]);
    expect(ready).not.toHaveBeenCalled();
  });

  it("sets the Print Screen takeover through the capture shortcuts at start and after each change, and shows a refusal on Wayland", async () => {
    const kit = createTestKit();
    const applied: Array<[string, boolean]> = [];
    let refuse = false;
    kit.store.setState({
      refreshCaptureEnvironment: async () =>
        kit.store.setState({ captureEnvironment: { ...DEFAULT_CAPTURE_ENVIRONMENT, os: "linux", isWayland: true } }),
    });
    const stop = startMainView({
      store: kit.store,
      revealMainWindow: async () => undefined,
      syncTrayLabels: async () => undefined,
      onReady: () => undefined,
      startCaptureShortcuts: (wiring) =>
        startCaptureShortcuts({
          ...wiring,
          applyPrintOverride: async (settings) => {
            applied.push([settings.captureHotkey, settings.overwritePrintScreen]);
            return refuse ? { ok: false, error: { key: "invalid custom binding" } } : { ok: true, data: null };
          },
          registry: createCaptureHotkeyRegistry(noShortcutShell),
          watcher: idleClipboardWatcher,
          onVisible: () => () => undefined,
        }),
    });
    await settle();
    const initial = kit.store.getState().settings;
    expect(initial.overwritePrintScreen).toBe(true);
    expect(applied).toEqual([[initial.captureHotkey, true]]);

    // Turning it off undoes the first run's takeover, then the new run asks again and is refused.
    refuse = true;
    kit.store.setState({ settings: { ...initial, overwritePrintScreen: false } });
    await settle();
    expect(applied).toEqual([
      [initial.captureHotkey, true],
      [initial.captureHotkey, false],
      [initial.captureHotkey, false],
    ]);
    expect(kit.store.getState().statusMessage).toEqual({
      key: "Could not set the capture shortcut. Use the Capture button instead.",
    });

    stop();
    kit.store.setState({ settings: { ...initial, captureHotkey: "Super+Shift+S" } });
    await settle();
    expect(applied).toHaveLength(3);
  });
});
