import { describe, expect, it } from "vitest";
import { clipboardFingerprint } from "../output/clipboardFingerprint";
import { createFakeOutputShell } from "../output/fakeOutputShell";
import {
  createShellClipboardImageReader,
  createSystemClipboardCaptureService,
  KNOWN_FINGERPRINT_LIMIT,
  qualifiesAsCapture,
  type ClipboardImage,
  type IntervalTimer,
} from "./systemClipboardCaptureService";

/** A clipboard holding one image at a time, and a timer ticked by hand. */
function fakeClipboard() {
  let image: ClipboardImage | null = null;
  let tick: (() => void) | null = null;
  const timer: IntervalTimer = (_ms, callback) => {
    tick = callback;
    return () => (tick = null);
  };
  const put = (width: number, height: number, id: string) => {
    image = { width, height, fingerprint: `${width}x${height}:${id}`, dataUrl: `data:image/png;base64,${id}` };
  };
  const reader = { peek: async () => image, read: async () => image };
  return { reader, timer, put, ticking: () => tick !== null };
}

function watcherWith(clipboard: ReturnType<typeof fakeClipboard>) {
  const picked: string[] = [];
  const service = createSystemClipboardCaptureService(clipboard.reader, clipboard.timer);
  const pickup = (dataUrl: string) => {
    picked.push(dataUrl.slice("data:image/png;base64,".length));
    return true;
  };
  return { service, picked, pickup };
}

describe("systemClipboardCaptureService", () => {
  it.each([
    [32, 250, true],
    [100, 80, true],
    [100, 60, false], // area 6000
    [31, 1000, false],
    [1000, 31, false],
    [Number.NaN, 500, false],
    [Number.POSITIVE_INFINITY, 500, false],
  ])("%s x %s qualifies: %s", (width, height, expected) => {
    expect(qualifiesAsCapture(width, height)).toBe(expected);
  });

  it("takes a new image once, never what was there at start, nor a small one", async () => {
    const clipboard = fakeClipboard();
    const { service, picked, pickup } = watcherWith(clipboard);
    clipboard.put(800, 600, "before");
    await service.start(pickup);
    await service.pollOnce(pickup);
    clipboard.put(100, 60, "small");
    await service.pollOnce(pickup);
    clipboard.put(640, 480, "shot");
    await service.pollOnce(pickup);
    await service.pollOnce(pickup);
    expect(picked).toEqual(["shot"]);
    expect(service.isRunning()).toBe(true);
  });

  it("offers an image again when the handler did not take it", async () => {
    const clipboard = fakeClipboard();
    const { service, picked } = watcherWith(clipboard);
    await service.start(() => true);
    clipboard.put(640, 480, "shot");
    let offers = 0;
    await service.pollOnce(() => ++offers > 1 && picked.push("taken") > 0);
    await service.pollOnce(() => ++offers > 1 && picked.push("taken") > 0);
    expect(offers).toBe(2);
    expect(picked).toEqual(["taken"]);
  });

  it("never takes the program's own copies, told before or after they land, nor anything while suspended", async () => {
    const clipboard = fakeClipboard();
    const { service, picked, pickup } = watcherWith(clipboard);
    await service.start(pickup);
    service.suspend();
    service.suspend();
    clipboard.put(640, 480, "ours");
    service.resume();
    await service.pollOnce(pickup);
    expect(service.isSuspended()).toBe(true);
    await service.noteOwnClipboardImageFromBase64("", "640x480:ours");
    service.resume();
    service.resume(); // not below zero
    await service.pollOnce(pickup);
    clipboard.put(500, 500, "tool");
    expect(await service.noteOwnFromCurrentClipboard()).toBe(true);
    await service.pollOnce(pickup);
    expect(picked).toEqual([]);
    service.suspend();
    expect(service.isSuspended()).toBe(true);
  });

  it("remembers at most eight known images: a ninth pushes the oldest out", async () => {
    const clipboard = fakeClipboard();
    const { service, picked, pickup } = watcherWith(clipboard);
    await service.start(pickup);
    for (let i = 0; i <= KNOWN_FINGERPRINT_LIMIT; i += 1) service.noteOwnClipboardImage(`640x480:own${i}`);
    clipboard.put(640, 480, "own1");
    await service.pollOnce(pickup);
    clipboard.put(640, 480, "own0");
    await service.pollOnce(pickup);
    expect(picked).toEqual(["own0"]);
  });

  it("stops its timer and forgets what it knew", async () => {
    const clipboard = fakeClipboard();
    const { service, picked, pickup } = watcherWith(clipboard);
    clipboard.put(640, 480, "seen");
    await service.start(pickup);
    expect(clipboard.ticking()).toBe(true);
    service.stopWatcher();
    expect(clipboard.ticking()).toBe(false);
    expect(service.isRunning()).toBe(false);
    await service.pollOnce(pickup);
    expect(picked).toEqual(["seen"]);
  });

  it("a stop during the first read of a start leaves no timer running", async () => {
    const clipboard = fakeClipboard();
    const { service, pickup } = watcherWith(clipboard);
    const starting = service.start(pickup);
    service.stopWatcher();
    await starting;
    expect(clipboard.ticking()).toBe(false);
    expect(service.isRunning()).toBe(false);
  });

  it("survives a clipboard that cannot be read", async () => {
    const service = createSystemClipboardCaptureService(
      { peek: () => Promise.reject(new Error("no clipboard")), read: () => Promise.reject(new Error("no clipboard")) },
      () => () => undefined,
    );
    await service.start(() => true);
    await expect(service.pollOnce(() => true)).resolves.toBeUndefined();
    expect(await service.noteOwnFromCurrentClipboard()).toBe(false);
  });
});

describe("createShellClipboardImageReader", () => {
  const RED = new Uint8Array([255, 0, 0, 255, 255, 0, 0, 255]);

  it("reads the clipboard image as the core's PNG and fingerprint, never its raw pixels, and drops every resource", async () => {
    const fake = createFakeOutputShell();
    const rid = await fake.shell.imageFromBytes(fake.png("iVBORcopied", 2, 1, RED));
    await fake.shell.writeClipboardImage(rid);
    await fake.shell.dropImage(rid);
    fake.state.calls.length = 0;
    const reader = createShellClipboardImageReader(fake.shell);

    const fingerprint = clipboardFingerprint(2, 1, RED);
    expect(await reader.peek()).toEqual({ width: 2, height: 1, fingerprint });
    expect(await reader.read()).toEqual({ width: 2, height: 1, fingerprint, dataUrl: "data:image/png;base64,iVBORcopied" });
    expect(fake.state.calls).not.toContain("rgba");
    expect(fake.state.calls.filter((call) => call === "png")).toHaveLength(1);
    expect(fake.liveResources()).toBe(0);
  });

  it("gives null with no image on the clipboard or outside the shell, and drops the resource when the read fails", async () => {
    const fake = createFakeOutputShell();
    const reader = createShellClipboardImageReader(fake.shell);
    expect(await reader.read()).toBeNull();
    await fake.shell.writeClipboardText("text");
    expect(await reader.peek()).toBeNull();

    const rid = await fake.shell.imageFromBytes(fake.png("iVBORfails", 2, 1, RED));
    await fake.shell.writeClipboardImage(rid);
    await fake.shell.dropImage(rid);
    fake.state.failNext.set("png", "The image could not be encoded");
    await expect(reader.read()).rejects.toThrow("The image could not be encoded");
    expect(fake.liveResources()).toBe(0);

    fake.state.available = false;
    expect(await reader.read()).toBeNull();
  });
});
