import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { launchApp, makeUserDirs, waitFor, type AppUnderTest } from "./support/app";
import { paintRoot, startCaptureDesktop, startPortalPeer, xrandr, type PortalPeer } from "./support/capture-desktop";
import type { Desktop } from "./support/desktop";
import { testOutput } from "./support/paths";
import { coordinatePattern, coordinatePixel, patternMismatches } from "./support/coordinatePattern";
import { decodePng, pngColourType, PNG_RGBA } from "./support/pngReader";
import { encodePng, encodeRgbaPng } from "./support/pngWriter";
import { crop, rgbaImage, type RgbaImage } from "./support/rgbaImage";
import { scaled } from "./support/timeScale";
import { waitForPageReadiness } from "./support/pageReadiness";

const run = promisify(execFile);
const WIDTH = 1024;
const HEIGHT = 640;

let desktop: Desktop;
const running: AppUnderTest[] = [];

async function launch(name: string, env?: Record<string, string | undefined>): Promise<AppUnderTest> {
  const app = await launchApp(desktop, { name, env });
  running.push(app);
  return app;
}

function payloadImage(value: unknown): RgbaImage {
  expect(typeof value).toBe("string");
  const text = value as string;
  expect(text.startsWith("iVBORw0KGgo")).toBe(true);
  const bytes = Buffer.from(text, "base64");
  expect(pngColourType(bytes)).toBe(PNG_RGBA);
  return decodePng(bytes);
}

/** What the X server shows, read by ImageMagick apart from the app. */
async function screenPixels(): Promise<RgbaImage> {
  const { stdout } = await run("import", ["-display", desktop.display, "-window", "root", "-depth", "8", "rgba:-"], {
    encoding: "buffer",
    maxBuffer: 64 * 1024 * 1024,
  });
  return rgbaImage(WIDTH, HEIGHT, new Uint8Array(stdout));
}

/**
 * Captures the whole screen between two reads of what X shows, again until both reads agree: the
 * capture then happened while the screen held exactly that picture, whatever the page was still
 * drawing before.
 */
async function captureOnStillScreen(app: AppUnderTest): Promise<{ shown: RgbaImage; reply: { ok: boolean; value?: unknown } }> {
  return waitFor(async () => {
    const before = await screenPixels();
    const reply = await app.invoke("capture_full");
    const after = await screenPixels();
    return differingPixels(before, after) === "none" ? { shown: after, reply } : undefined;
  }, "a capture while the screen stays still");
}

/** Where two same-sized images differ: the count and the bounding box, for a readable failure. */
function differingPixels(a: RgbaImage, b: RgbaImage): string {
  let count = 0;
  let box = [Infinity, Infinity, -1, -1];
  for (let i = 0; i < a.pixels.length; i += 4) {
    if (a.pixels[i] !== b.pixels[i] || a.pixels[i + 1] !== b.pixels[i + 1] || a.pixels[i + 2] !== b.pixels[i + 2]) {
      count++;
      const x = (i / 4) % a.width;
      const y = Math.floor(i / 4 / a.width);
      box = [Math.min(box[0] ?? x, x), Math.min(box[1] ?? y, y), Math.max(box[2] ?? x, x), Math.max(box[3] ?? y, y)];
    }
  }
  return count === 0 ? "none" : `${count} pixels in ${box.join(",")}`;
}

beforeAll(async () => {
  mkdirSync(testOutput, { recursive: true });
  desktop = await startCaptureDesktop(WIDTH, HEIGHT);
  await paintRoot(desktop, coordinatePattern(WIDTH, HEIGHT));
});

afterEach(async () => {
  while (running.length > 0) await running.pop()?.stop();
});

afterAll(async () => {
  await desktop.stop();
});

describe("capture on X11", () => {
  it("capture_full returns a PNG payload of the whole screen, pixel for pixel what X shows", async () => {
    const app = await launch("full");
    await waitForPageReadiness(app.driver, "ready");
    const { shown, reply } = await captureOnStillScreen(app);
    expect(reply.ok).toBe(true);
    const image = payloadImage(reply.value);
    writeFileSync(join(testOutput, "capture-full.png"), encodeRgbaPng(image.width, image.height, image.pixels));
    writeFileSync(join(testOutput, "capture-full-shown.png"), encodeRgbaPng(shown.width, shown.height, shown.pixels));
    expect([image.width, image.height]).toEqual([WIDTH, HEIGHT]);
    expect(differingPixels(image, shown)).toBe("none");
    // The painted pattern is visible around the app's window and came through unchanged.
    expect(patternMismatches(crop(image, WIDTH - 40, HEIGHT - 40, 40, 40), WIDTH - 40, HEIGHT - 40)).toEqual([]);
    expect(new Set(Array.from({ length: image.width * image.height }, (_, i) => image.pixels[i * 4 + 3]))).toEqual(new Set([255]));
  });

  it("capture_region cuts from the whole image, clips at its edges and checks its bounds", async () => {
    const app = await launch("region");
    const left = await app.invoke("capture_region", { bounds: { x: -50, y: HEIGHT - 30, width: 100, height: 20 } });
    expect(left.ok).toBe(true);
    const strip = payloadImage(left.value);
    expect([strip.width, strip.height]).toEqual([100, 20]);
    const corner = await app.invoke("capture_region", { bounds: { x: WIDTH - 10, y: HEIGHT - 6, width: 50, height: 50 } });
    const cornerImage = payloadImage(corner.value);
    expect([cornerImage.width, cornerImage.height]).toEqual([10, 6]);
    expect(patternMismatches(cornerImage, WIDTH - 10, HEIGHT - 6)).toEqual([]);

    const refusals: Array<[unknown, string]> = [
      [{ x: 0, y: 0, width: 0, height: 10 }, "errors.region_size_must_be_positive"],
      [{ x: 0, y: 0, width: 10, height: 0 }, "errors.region_size_must_be_positive"],
      [{ x: WIDTH + 5, y: 0, width: 10, height: 10 }, "PNG encoding failed: the image is empty (0x10)"],
      [{ x: "1", y: 0, width: 10, height: 10 }, "invalid args `bounds` for command `capture_region`: `x` must be an integer from -2147483648 to 2147483647"],
      [{ x: 0, y: 0, width: -1, height: 10 }, "invalid args `bounds` for command `capture_region`: `width` must be an integer from 0 to 4294967295"],
      [{ x: 0, y: 0, width: 1.5, height: 10 }, "invalid args `bounds` for command `capture_region`: `width` must be an integer from 0 to 4294967295"],
      [{ x: 0, y: 0, width: 10 }, "invalid args `bounds` for command `capture_region`: missing field `height`"],
      [[0, 0, 10, 10], "invalid args `bounds` for command `capture_region`: expected an object, found an array"],
    ];
    for (const [bounds, error] of refusals) {
      expect(await app.invoke("capture_region", { bounds })).toEqual({ ok: false, error });
    }
    expect(await app.invoke("capture_region", {})).toEqual({
      ok: false,
      error: "invalid args `bounds` for command `capture_region`: missing required key `bounds`",
    });
  });

  it("list_monitors and get_virtual_desktop_bounds follow the monitors xrandr defines", async () => {
    const app = await launch("monitors");
    const single = await app.invoke("list_monitors");
    expect(single).toMatchObject({ ok: true, value: [{ name: "screen", x: 0, y: 0, width: WIDTH, height: HEIGHT }] });

    // A leading "*" makes the monitor primary.
    await xrandr(desktop, ["--setmonitor", "*left", `600/160x${HEIGHT}/170+0+0`, "screen"]);
    await xrandr(desktop, ["--setmonitor", "right", `424/110x400/110+600+0`, "none"]);
    try {
      const listed = await app.invoke("list_monitors");
      expect(listed.ok).toBe(true);
      const monitors = listed.value as Array<Record<string, unknown>>;
      expect(monitors.map((m) => ({ ...m, id: typeof m.id }))).toEqual([
        { id: "number", name: "left", x: 0, y: 0, width: 600, height: HEIGHT, isPrimary: true, scaleFactor: 1 },
        { id: "number", name: "right", x: 600, y: 0, width: 424, height: 400, isPrimary: false, scaleFactor: 1 },
      ]);
      expect(await app.invoke("get_virtual_desktop_bounds")).toEqual({ ok: true, value: { x: 0, y: 0, width: WIDTH, height: HEIGHT } });

      // The two monitors are pasted side by side; the corner no monitor covers stays black.
      const { shown, reply } = await captureOnStillScreen(app);
      const image = payloadImage(reply.value);
      expect([image.width, image.height]).toEqual([WIDTH, HEIGHT]);
      for (let y = 400; y < HEIGHT; y++) shown.pixels.fill(0, (y * WIDTH + 600) * 4, (y * WIDTH + WIDTH) * 4);
      expect(differingPixels(image, shown)).toBe("none");

      // A monitor reaching past the screen widens the bounds; what lies off screen is black.
      await xrandr(desktop, ["--delmonitor", "right"]);
      await xrandr(desktop, ["--setmonitor", "right", `524/110x400/110+600+0`, "none"]);
      expect(await app.invoke("get_virtual_desktop_bounds")).toEqual({ ok: true, value: { x: 0, y: 0, width: WIDTH + 100, height: HEIGHT } });
      const wide = payloadImage((await app.invoke("capture_full")).value);
      expect(wide.width).toBe(WIDTH + 100);
      expect(Array.from(crop(wide, WIDTH, 0, 100, 1).pixels)).toEqual(Array.from({ length: 100 }, () => [0, 0, 0, 255]).flat());
    } finally {
      await xrandr(desktop, ["--delmonitor", "left"]);
      await xrandr(desktop, ["--delmonitor", "right"]);
    }
  });

  it("get_capture_environment describes an X11 session", async () => {
    const app = await launch("environment", { XDG_CURRENT_DESKTOP: "XFCE" });
    expect(await app.invoke("get_capture_environment")).toEqual({
      ok: true,
      value: { os: "linux", isWayland: false, screenRecording: "unsupported", desktop: "xfce", screenshotPortal: "unsupported", trayMayBeInvisible: false },
    });
  });
});

describe("pending capture", () => {
  it("stores, returns and clears the payload exactly as given", async () => {
    const app = await launch("pending");
    expect(await app.invoke("get_pending_capture")).toEqual({ ok: true, value: null });
    const png = ` ${encodePng(13, 7, coordinatePixel).toString("base64")}\n`;
    const stored = await app.invoke("set_pending_capture", { pngBase64: png });
    expect(stored).toEqual({ ok: true, value: { pngBase64: png, width: 13, height: 7 } });
    expect(await app.invoke("get_pending_capture")).toEqual(stored);

    const refusals: Array<[Record<string, unknown>, string | RegExp]> = [
      [{ pngBase64: "   " }, "errors.capture_payload_is_empty"],
      [{ pngBase64: "abc$" }, '{"key":"errors.invalidPngBase64","params":{"error":"Invalid symbol 36, offset 3."}}'],
      [{ pngBase64: Buffer.from("not an image at all").toString("base64") }, /^[^{]/],
      [{}, "invalid args `pngBase64` for command `set_pending_capture`: missing required key `pngBase64`"],
      [{ pngBase64: null }, "invalid args `pngBase64` for command `set_pending_capture`: expected a string, found null"],
    ];
    for (const [args, error] of refusals) {
      const reply = await app.invoke("set_pending_capture", args);
      expect(reply.ok).toBe(false);
      if (typeof error === "string") expect(reply.error).toBe(error);
      else expect(reply.error).toMatch(error);
      expect(await app.invoke("get_pending_capture")).toEqual(stored);
    }

    expect(await app.invoke("clear_pending_capture")).toEqual({ ok: true, value: null });
    expect(await app.invoke("get_pending_capture")).toEqual({ ok: true, value: null });
  });

  it("carries a full-screen capture from capture_full", async () => {
    const app = await launch("pending-capture");
    const capture = await app.invoke("capture_full");
    const stored = await app.invoke("set_pending_capture", { pngBase64: capture.value });
    expect(stored).toEqual({ ok: true, value: { pngBase64: capture.value, width: WIDTH, height: HEIGHT } });
  });
});

describe("capture on Wayland through the screenshot portal (test peer)", () => {
  // No real xdg-desktop-portal can run here; tests/peers/portal_peer.py speaks its Screenshot
  // interface on the test session bus.
  let peer: PortalPeer;

  beforeEach(async () => {
    peer = await startPortalPeer(desktop);
  });

  afterEach(async () => {
    await peer.stop();
  });

  function prefsFile(app: AppUnderTest): string {
    return join(app.dirs.data, "org.quillframe.Quillframe", "wayland-capture.json");
  }

  it("returns the portal's image, deletes its temporary file and remembers the permission", async () => {
    const dirs = makeUserDirs(desktop, "wayland-success");
    const shot = join(dirs.runtime, "Screenshot.png");
    writeFileSync(shot, encodePng(33, 21, coordinatePixel));
    await peer.setAnswer("success", `file://${shot}`, 100);
    const app = await launchApp(desktop, { name: "wayland-success", dirs, env: { WAYLAND_DISPLAY: "wayland-test", XDG_CURRENT_DESKTOP: "GNOME" } });
    running.push(app);
    expect((await app.invoke("get_capture_environment")).value).toMatchObject({ isWayland: true, screenshotPortal: "unknown", trayMayBeInvisible: true });

    const reply = await app.invoke("capture_full");

    expect(reply.ok).toBe(true);
    const image = payloadImage(reply.value);
    expect([image.width, image.height]).toEqual([33, 21]);
    expect(patternMismatches(image, 0, 0)).toEqual([]);
    expect(existsSync(shot)).toBe(false);
    expect(readFileSync(prefsFile(app), "utf8")).toBe('{\n  "portalGranted": true\n}');
    expect((await app.invoke("get_capture_environment")).value).toMatchObject({ screenshotPortal: "granted" });
    expect((await peer.requests())[0]?.options).toMatchObject({ modal: true, interactive: false });

    // capture_region on Wayland cuts from the portal's image.
    writeFileSync(shot, encodePng(33, 21, coordinatePixel));
    const region = await app.invoke("capture_region", { bounds: { x: 30, y: 1, width: 10, height: 5 } });
    const cut = payloadImage(region.value);
    expect([cut.width, cut.height]).toEqual([3, 5]);
    expect(patternMismatches(cut, 30, 1)).toEqual([]);
  });

  it("answers a second capture while the first runs with wayland_screenshot_busy", async () => {
    const dirs = makeUserDirs(desktop, "wayland-busy");
    const shot = join(dirs.runtime, "busy.png");
    writeFileSync(shot, encodePng(8, 8, coordinatePixel));
    // The portal holds its answer back long enough for the second call to arrive while it waits.
    await peer.setAnswer("success", `file://${shot}`, scaled(3000));
    const app = await launchApp(desktop, { name: "wayland-busy", dirs, env: { WAYLAND_DISPLAY: "wayland-test" } });
    running.push(app);

    const capture = `window.__capture = () => window.webkit.messageHandlers.quillframe
         .postMessage({ token: window.__QUILLFRAME_BRIDGE__.token, label: "main", cmd: "capture_full", args: {} })
         .then((value) => ({ ok: true, size: value.length }), (error) => ({ ok: false, error: String(error.message) }));`;
    await app.driver.executeScript(`${capture} window.__first = window.__capture();`);
    await waitFor(async () => ((await peer.requests()).length === 1 ? true : undefined), "the first request at the portal");
    const both = (await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       Promise.all([window.__first, window.__capture()]).then(done);`,
    )) as Array<{ ok: boolean; error?: string }>;

    expect(both[0]?.ok).toBe(true);
    expect(both[1]).toEqual({ ok: false, error: "wayland_screenshot_busy" });
    expect(await peer.requests()).toHaveLength(1);
  });

  it("reports a refusal as wayland_screenshot_denied and remembers it", async () => {
    await peer.setAnswer("cancel");
    const app = await launch("wayland-denied", { WAYLAND_DISPLAY: "wayland-test" });
    expect(await app.invoke("capture_full")).toEqual({ ok: false, error: "wayland_screenshot_denied" });
    expect(readFileSync(prefsFile(app), "utf8")).toBe('{\n  "portalGranted": false\n}');
    expect((await app.invoke("get_capture_environment")).value).toMatchObject({ screenshotPortal: "unknown" });
  });

  it("refuses a file outside the allowed folders and leaves it in place", async () => {
    const outside = join(desktop.root, "outside.png");
    writeFileSync(outside, encodePng(4, 4, coordinatePixel));
    await peer.setAnswer("success", `file://${outside}`);
    // The app's temporary directory moves away from the system one, which holds `outside`.
    const tmp = join(desktop.root, "wayland-outside-tmp");
    mkdirSync(tmp);
    const app = await launch("wayland-outside", { WAYLAND_DISPLAY: "wayland-test", TMPDIR: tmp });
    const reply = await app.invoke("capture_full");
    expect(reply).toEqual({ ok: false, error: "wayland_screenshot_denied" }); // never granted: a failure counts as refusal
    expect(existsSync(outside)).toBe(true);
    await waitFor(() => (app.stderr().includes("rejected portal screenshot path (not under allowed roots): " + outside) ? true : undefined), "the diagnostic");
  });
});
