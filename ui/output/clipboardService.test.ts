import { clipboardFingerprint } from "./clipboardFingerprint";
import { CLIPBOARD_CLEAR_DELAY_MS, createClipboardClearer } from "./clipboardClearer";
import { createClipboardService, type BrowserClipboard } from "./clipboardService";
import { copyImageWithClearer, type OwnClipboardWatcher } from "./copyFlow";
import { createFakeOutputShell } from "./fakeOutputShell";

const RED = new Uint8Array([255, 0, 0, 255]);
const BLUE = new Uint8Array([0, 0, 255, 255]);

function browserFake() {
  const written: unknown[] = [];
  const browser: BrowserClipboard = {
    writePng: async (bytes) => void written.push(bytes),
    writeText: async (text) => void written.push(text),
  };
  return { browser, written };
}

function setUp(available = true) {
  const fake = createFakeOutputShell(available);
  const { browser, written } = browserFake();
  const cancelled: string[] = [];
  const service = createClipboardService({ shell: fake.shell, browser, cancelPendingClear: () => cancelled.push("cancel") });
  return { fake, service, written, cancelled };
}

describe("copyToClipboard", () => {
  it("writes the image through the shell and returns its fingerprint, dropping every resource", async () => {
    const { fake, service } = setUp();
    const payload = fake.png("iVBORw0KGgo=", 1, 1, RED);
    expect(await service.copyToClipboard(payload)).toEqual({ ok: true, data: { fingerprint: clipboardFingerprint(1, 1, RED) } });
    expect(fake.state.clipboard).toEqual({ image: { width: 1, height: 1, rgba: RED, png: payload } });
    expect(fake.state.calls).toEqual(["from_bytes", "write_image", "fingerprint", "drop"]);
    expect(fake.liveResources()).toBe(0);
  });

  it.each([
    ["", "status.nothing_to_copy"],
    ["not base64!", "errors.failed_to_decode_png_bytes"],
    ["abc", "errors.failed_to_decode_png_bytes"],
  ])("refuses %j with %s before calling the shell", async (payload, key) => {
    const { fake, service } = setUp();
    expect(await service.copyToClipboard(payload)).toEqual({ ok: false, error: { key } });
    expect(fake.state.calls).toEqual([]);
  });

  it("reports the core's message, or the fallback, and still drops the resource", async () => {
    const { fake, service } = setUp();
    const payload = fake.png("AAAA", 1, 1, RED);
    fake.state.failNext.set("write_image", "Cannot open display");
    expect(await service.copyToClipboard(payload)).toEqual({ ok: false, error: { key: "Cannot open display" } });
    expect(fake.liveResources()).toBe(0);
    expect(await service.copyToClipboard(fake.png("BBBB", 1, 1, RED))).toMatchObject({ ok: true });
    fake.state.failNext.set("from_bytes", "");
    expect(await service.copyToClipboard("CCCC")).toEqual({ ok: false, error: { key: "Copy failed" } });
    fake.state.failNext.set("from_bytes", '{"key":"errors.failed_to_decode_png_bytes","params":{}}');
    expect(await service.copyToClipboard("CCCC")).toEqual({ ok: false, error: { key: "errors.failed_to_decode_png_bytes" } });
  });

  it("uses the browser's clipboard outside the shell, with no fingerprint", async () => {
    const { service, written } = setUp(false);
    expect(await service.copyToClipboard("iVBORw==")).toEqual({ ok: true, data: { fingerprint: null } });
    expect(written).toEqual([new Uint8Array([0x89, 0x50, 0x4e, 0x47])]);
  });

  it("takes a data URL, failing on one without a payload", async () => {
    const { fake, service } = setUp();
    fake.png("AAAA", 1, 1, RED);
    expect(await service.copyImageDataUrl("data:image/png;base64,AAAA")).toMatchObject({ ok: true });
    expect(await service.copyImageDataUrl("data:image/png,AAAA")).toEqual({ ok: false, error: { key: "errors.invalid_png_data_url" } });
  });
});

describe("copying text", () => {
  it("cancels a pending clear first and writes without a label", async () => {
    const { fake, service, cancelled } = setUp();
    expect(await service.copyText("https://example.com/a.png")).toEqual({ ok: true, data: true });
    expect(cancelled).toEqual(["cancel"]);
    expect(fake.state.clipboard).toEqual({ text: "https://example.com/a.png" });
    expect(await service.copyText("")).toEqual({ ok: false, error: { key: "status.nothing_to_copy" } });
    fake.state.failNext.set("write_text", "");
    expect(await service.copyText("x")).toEqual({ ok: false, error: { key: "Copy failed" } });
  });

  it("uses the browser's text clipboard outside the shell", async () => {
    const { service, written } = setUp(false);
    expect(await service.copyText("hello")).toEqual({ ok: true, data: true });
    expect(written).toEqual(["hello"]);
  });
});

function clearerOver(fake: ReturnType<typeof createFakeOutputShell>, service: ReturnType<typeof createClipboardService>) {
  const timers: { run: () => void; delay: number; cleared: boolean }[] = [];
  const clearer = createClipboardClearer({
    isAvailable: fake.shell.isAvailable,
    readFingerprint: () => service.readClipboardFingerprint(),
    clear: () => service.clear(),
    setTimer: (run, delay) => {
      const timer = { run, delay, cleared: false };
      timers.push(timer);
      return timer;
    },
    clearTimer: (timer) => void ((timer as { cleared: boolean }).cleared = true),
  });
  const fire = async () => {
    const live = timers.filter((timer) => !timer.cleared);
    for (const timer of live) {
      timer.cleared = true;
      timer.run();
    }
    await new Promise((resolve) => setTimeout(resolve, 0));
  };
  return { clearer, timers, fire };
}

describe("the ephemeral clipboard clearer", () => {
  it("clears after 60 s when the clipboard still holds the copied image", async () => {
    const { fake, service } = setUp();
    const { clearer, timers, fire } = clearerOver(fake, service);
    const copied = await service.copyToClipboard(fake.png("AAAA", 1, 1, RED));
    clearer.arm(copied.ok ? copied.data.fingerprint : null);
    expect(timers.map((timer) => timer.delay)).toEqual([CLIPBOARD_CLEAR_DELAY_MS]);
    await fire();
    expect(fake.state.clipboard).toBeNull();
    expect(clearer.pending()).toBeNull();
    expect(fake.liveResources()).toBe(0);
  });

  it("leaves the clipboard alone when something else was copied in the meantime", async () => {
    const { fake, service } = setUp();
    const { clearer, fire } = clearerOver(fake, service);
    const copied = await service.copyToClipboard(fake.png("AAAA", 1, 1, RED));
    clearer.arm(copied.ok ? copied.data.fingerprint : null);
    fake.state.clipboard = { image: { width: 1, height: 1, rgba: BLUE, png: "CCCC" } }; // another program's copy
    await fire();
    expect(fake.state.clipboard).toEqual({ image: { width: 1, height: 1, rgba: BLUE, png: "CCCC" } });
    fake.state.clipboard = { text: "typed elsewhere" };
    clearer.arm(copied.ok ? copied.data.fingerprint : null);
    await fire();
    expect(fake.state.clipboard).toEqual({ text: "typed elsewhere" });
  });

  it("re-arming keeps only the last copy's clear, and cancel stops it", async () => {
    const { fake, service } = setUp();
    const { clearer, timers, fire } = clearerOver(fake, service);
    const first = await service.copyToClipboard(fake.png("AAAA", 1, 1, RED));
    clearer.arm(first.ok ? first.data.fingerprint : null);
    const second = await service.copyToClipboard(fake.png("BBBB", 1, 1, BLUE));
    clearer.arm(second.ok ? second.data.fingerprint : null);
    expect(timers[0]?.cleared).toBe(true);
    clearer.cancel();
    expect(clearer.pending()).toBeNull();
    await fire();
    expect(fake.state.clipboard).toEqual({ image: { width: 1, height: 1, rgba: BLUE, png: "BBBB" } });
    clearer.arm(null);
    expect(timers.filter((timer) => !timer.cleared)).toHaveLength(0);
  });

  it("swallows read failures and does nothing outside the shell", async () => {
    const { fake, service } = setUp();
    const { clearer, fire } = clearerOver(fake, service);
    const copied = await service.copyToClipboard(fake.png("AAAA", 1, 1, RED));
    const fingerprint = copied.ok ? copied.data.fingerprint : null;
    clearer.arm(fingerprint);
    fake.state.failNext.set("read_image", "clipboard owner vanished");
    await fire();
    expect(fake.state.clipboard).not.toBeNull();
    fake.state.available = false;
    clearer.arm(fingerprint);
    await fire();
    expect(fake.state.calls.filter((call) => call === "read_image")).toHaveLength(1);
  });

  it("stands down when the user copies again while the check is still reading", async () => {
    const { fake, service } = setUp();
    let release: () => void = () => undefined;
    const slowRead = () => new Promise<string | null>((resolve) => (release = () => void service.readClipboardFingerprint().then(resolve)));
    const timers: (() => void)[] = [];
    const cleared: string[] = [];
    const clearer = createClipboardClearer({
      isAvailable: () => true,
      readFingerprint: slowRead,
      clear: async () => void cleared.push("clear"),
      setTimer: (run) => timers.push(run),
      clearTimer: () => undefined,
    });
    const copied = await service.copyToClipboard(fake.png("AAAA", 1, 1, RED));
    clearer.arm(copied.ok ? copied.data.fingerprint : null);
    timers[0]?.();
    clearer.arm("1x1:other"); // a new copy while the old check still waits for the clipboard
    release();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(cleared).toEqual([]);
  });
});

describe("the copy flow of the Copy action", () => {
  function watcherLog() {
    const log: string[] = [];
    const watcher: OwnClipboardWatcher = {
      suspend: () => log.push("suspend"),
      resume: () => log.push("resume"),
      noteOwnClipboardImageFromBase64: (payload, fingerprint) => void log.push(`own ${payload} ${fingerprint}`),
    };
    return { log, watcher };
  }

  it("suspends the watcher, notes the own image, arms the clearer with ephemeral on, and resumes", async () => {
    const { fake, service } = setUp();
    const { log, watcher } = watcherLog();
    const armed: (string | null)[] = [];
    fake.png("AAAA", 1, 1, RED);
    const outcome = await copyImageWithClearer("data:image/png;base64,AAAA", true, {
      clipboard: service,
      clearer: { arm: (fingerprint) => void armed.push(fingerprint) },
      watcher,
    });
    expect(outcome).toEqual({ ok: true, data: { willClear: true } });
    expect(log).toEqual(["suspend", `own AAAA ${clipboardFingerprint(1, 1, RED)}`, "resume"]);
    expect(armed).toEqual([clipboardFingerprint(1, 1, RED)]);
  });

  it("does not arm with ephemeral off, and resumes the watcher after a failure", async () => {
    const { fake, service } = setUp();
    const { log, watcher } = watcherLog();
    const armed: (string | null)[] = [];
    fake.png("AAAA", 1, 1, RED);
    const clearer = { arm: (fingerprint: string | null) => void armed.push(fingerprint) };
    expect(await copyImageWithClearer("data:image/png;base64,AAAA", false, { clipboard: service, clearer, watcher })).toEqual({
      ok: true, data: { willClear: false },
    });
    fake.state.failNext.set("from_bytes", "Unrecognized image file format");
    expect(await copyImageWithClearer("data:image/png;base64,AAAA", true, { clipboard: service, clearer, watcher })).toEqual({
      ok: false, error: { key: "Unrecognized image file format" },
    });
    expect(armed).toEqual([]);
    expect(log.filter((entry) => entry === "suspend")).toHaveLength(2);
    expect(log.filter((entry) => entry === "resume")).toHaveLength(2);
  });

  it("never arms outside the shell, where there is no fingerprint", async () => {
    const { service } = setUp(false);
    const armed: (string | null)[] = [];
    const outcome = await copyImageWithClearer("data:image/png;base64,iVBORw==", true, {
      clipboard: service,
      clearer: { arm: (fingerprint) => void armed.push(fingerprint) },
    });
    expect(outcome).toEqual({ ok: true, data: { willClear: false } });
    expect(armed).toEqual([]);
  });
});
