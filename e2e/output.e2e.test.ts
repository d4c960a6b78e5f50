import { By } from "selenium-webdriver";
import { execFile } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { makeUserDirs, waitFor, type AppUnderTest, type UserDirs } from "./support/app";
import { desktopSession } from "./support/desktopSession";
import { offerClipboard, readClipboard } from "./support/clipboard";
import { appBinary, testOutput } from "./support/paths";
import { encodeRgbaPng, pngClaimingSize } from "./support/pngWriter";
import { patternPixels } from "./support/rgbaImage";
import { clipboardFingerprint } from "../ui/output/clipboardFingerprint";
import { pressKeyIn, saveDialogWindow } from "./support/saveDialog";
import { screenshot, visibleWindows } from "./support/x11";
import { storedHistoryEntries } from "./support/historyStorage";
import { waitForPageReadiness } from "./support/pageReadiness";
import { statusText } from "./support/editorPage";

const run = promisify(execFile);

const session = desktopSession();

async function launch(name: string, prepare?: (dirs: UserDirs) => void, env?: Record<string, string>) {
  const dirs = makeUserDirs(session.desktop, name);
  prepare?.(dirs);
  return session.launch({ name, dirs, env });
}

async function value<T>(app: AppUnderTest, cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const reply = await app.invoke(cmd, args);
  if (!reply.ok) throw new Error(`${cmd} failed: ${reply.error}`);
  return reply.value as T;
}

/** The pixels of an encoded image, decoded by ImageMagick (independent of the app's decoder). */
async function decodedPixels(encoded: Buffer): Promise<Buffer> {
  const file = join(session.desktop.root, `decode-${Date.now()}.png`);
  writeFileSync(file, encoded);
  const { stdout } = await run("convert", [file, "-depth", "8", "rgba:-"], { encoding: "buffer", maxBuffer: 64 << 20 });
  return stdout;
}

/** The pixels of an image resource, as the PNG payload the core hands a page for it. */
async function pngPixels(app: AppUnderTest, rid: number): Promise<Buffer> {
  const png = Buffer.from(await value<string>(app, "plugin:image|png", { rid }), "base64");
  expect(png.subarray(1, 4).toString("latin1")).toBe("PNG");
  return decodedPixels(png);
}

describe("the clipboard", () => {
  it("serves the copied image to another X client while the main window is hidden", async () => {
    const app = await launch("clipboard-hidden");
    const pixels = patternPixels(37, 23);
    const png = encodeRgbaPng(37, 23, pixels);
    const rid = await value<number>(app, "plugin:image|from_bytes", { bytes: png.toString("base64") });
    await value(app, "plugin:clipboard-manager|write_image", { image: rid });
    await value(app, "plugin:image|drop", { rid });
    await value(app, "plugin:window|hide", { label: "main" });
    await waitFor(async () => ((await visibleWindows(session.desktop.display, "Quillframe")).length === 0 ? true : undefined), "the hidden window");

    const targets = await readClipboard(session.desktop.display, "TARGETS");
    expect(targets.stdout.toString()).toContain("image/png");
    const copied = await readClipboard(session.desktop.display, "image/png");
    expect(copied.status).toBe(0);
    expect(copied.stdout.subarray(0, 8)).toEqual(png.subarray(0, 8));
    expect(await decodedPixels(copied.stdout)).toEqual(Buffer.from(pixels));

    // The app reads its own clipboard back, as the timed clear does, and clears it.
    const readBack = await value<number>(app, "plugin:clipboard-manager|read_image");
    expect(await pngPixels(app, readBack)).toEqual(Buffer.from(pixels));
    await value(app, "plugin:image|drop", { rid: readBack });
    await value(app, "plugin:clipboard-manager|clear");
    expect((await readClipboard(session.desktop.display, "image/png")).stdout.length).toBe(0);
    expect(await value(app, "plugin:clipboard-manager|read_image")).toBeNull();
  });

  it("copies text that another client reads back exactly", async () => {
    const app = await launch("clipboard-text");
    const text = "https://example.com/ü/shot.png";
    await value(app, "plugin:clipboard-manager|write_text", { text });
    expect((await readClipboard(session.desktop.display, "UTF8_STRING")).stdout.toString("utf8")).toBe(text);
    const refused = await app.invoke("plugin:clipboard-manager|write_image", { image: 999 });
    expect(refused).toEqual({ ok: false, error: "Unknown image resource 999" });
  });
});

describe("hostile images", () => {
  const tooLarge = (width: number, height: number) =>
    `The image is too large to open: ${width} × ${height} pixels (at most 32767 pixels a side and 134 million pixels)`;
  const unsupported = "Unsupported image format: Quillframe opens PNG, JPEG, BMP and WebP images";
  const svgBomb = Buffer.from(
    '<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="30000" height="30000"><rect width="30000" height="30000"/></svg>',
  );
  // A little-endian TIFF whose first directory claims 30000 × 30000.
  const tiffBomb = Buffer.from([73, 73, 42, 0, 8, 0, 0, 0, 2, 0, 0, 1, 3, 0, 1, 0, 0, 0, 0x30, 0x75, 0, 0, 1, 1, 3, 0, 1, 0, 0, 0, 0x30, 0x75, 0, 0, 0, 0, 0, 0]);

  it("refuses what another program puts on the clipboard when it is a bomb or a foreign format, and keeps working", async () => {
    const app = await launch("clipboard-bombs");
    const bomb = pngClaimingSize(30000, 30000);
    expect(bomb.length).toBeLessThan(600);
    const cases: [string, Buffer, string][] = [
      ["image/png", bomb, `The clipboard image cannot be opened: ${tooLarge(30000, 30000)}`],
      ["image/png", pngClaimingSize(16384, 16384), `The clipboard image cannot be opened: ${tooLarge(16384, 16384)}`],
      ["image/svg+xml", svgBomb, "The clipboard image cannot be opened: it is image/svg+xml, and Quillframe opens PNG, JPEG, BMP and WebP images"],
      ["image/tiff", tiffBomb, "The clipboard image cannot be opened: it is image/tiff, and Quillframe opens PNG, JPEG, BMP and WebP images"],
    ];
    for (const [target, bytes, error] of cases) {
      const owner = await offerClipboard(session.desktop.display, target, bytes);
      try {
        expect(await app.invoke("plugin:clipboard-manager|read_image"), target).toEqual({ ok: false, error });
      } finally {
        await owner.stop();
      }
    }
    // An ordinary image from another program still reads back pixel for pixel.
    const pixels = patternPixels(9, 6);
    const owner = await offerClipboard(session.desktop.display, "image/png", encodeRgbaPng(9, 6, pixels));
    try {
      const rid = await value<number>(app, "plugin:clipboard-manager|read_image");
      expect(await pngPixels(app, rid)).toEqual(Buffer.from(pixels));
    } finally {
      await owner.stop();
    }
    expect(app.exitStatus()).toBeUndefined();
  });

  it("refuses bombs and foreign formats handed to from_bytes, holding no resource for them", async () => {
    const app = await launch("from-bytes-bombs");
    const cases: [string, Buffer, string][] = [
      ["png 30000²", pngClaimingSize(30000, 30000), tooLarge(30000, 30000)],
      ["png 16384²", pngClaimingSize(16384, 16384), tooLarge(16384, 16384)],
      ["svg", svgBomb, unsupported],
      ["tiff", tiffBomb, unsupported],
    ];
    for (const [name, bytes, error] of cases) {
      expect(await app.invoke("plugin:image|from_bytes", { bytes: bytes.toString("base64") }), name).toEqual({ ok: false, error });
    }
    const rid = await value<number>(app, "plugin:image|from_bytes", { bytes: encodeRgbaPng(4, 3, patternPixels(4, 3)).toString("base64") });
    expect(await value(app, "plugin:image|size", { rid })).toEqual({ width: 4, height: 3 });
    // Ids are handed out in order, so no refused image took one.
    expect(rid).toBe(1);
  });
});

describe("image resources", () => {
  it("decode, report size and pixels, and are gone after drop", async () => {
    const app = await launch("image-resources");
    const pixels = patternPixels(5, 4);
    const rid = await value<number>(app, "plugin:image|from_bytes", { bytes: encodeRgbaPng(5, 4, pixels).toString("base64") });
    expect(await value(app, "plugin:image|size", { rid })).toEqual({ width: 5, height: 4 });
    expect(await pngPixels(app, rid)).toEqual(Buffer.from(pixels));
    await value(app, "plugin:image|drop", { rid });
    expect(await app.invoke("plugin:image|size", { rid })).toEqual({ ok: false, error: `Unknown image resource ${rid}` });
    const garbage = await app.invoke("plugin:image|from_bytes", { bytes: Buffer.from("not an image").toString("base64") });
    expect(garbage.ok).toBe(false);
  });

  it("give the same clipboard fingerprint as the page's own function, read whole or sampled", async () => {
    const app = await launch("image-fingerprint");
    // 5 × 4 is hashed byte by byte; 300 × 200 (240000 bytes) by its sample.
    for (const [width, height] of [[5, 4], [300, 200]] as const) {
      const pixels = patternPixels(width, height);
      const rid = await value<number>(app, "plugin:image|from_bytes", { bytes: encodeRgbaPng(width, height, pixels).toString("base64") });
      expect(await value(app, "plugin:image|fingerprint", { rid })).toBe(clipboardFingerprint(width, height, pixels));
      await value(app, "plugin:image|drop", { rid });
    }
  });
});

describe("saving and the screenshot history", () => {
  const png = encodeRgbaPng(3, 2, patternPixels(3, 2));
  const payload = png.toString("base64");

  it("save_png_file writes exactly the payload's bytes, creating folders", async () => {
    const app = await launch("save-png");
    const path = join(app.dirs.home, "Exports", "nested", "shot.png");
    expect(await app.invoke("save_png_file", { path, pngBase64: payload })).toEqual({ ok: true, value: null });
    expect(readFileSync(path)).toEqual(png);
    expect(await app.invoke("save_png_file", { path: "  ", pngBase64: payload })).toEqual({
      ok: false, error: "errors.export.save_path_is_empty",
    });
    expect(await app.invoke("save_png_file", { path, pngBase64: "iVBO!w0=" })).toEqual({
      ok: false, error: '{"key":"errors.invalidPngBase64","params":{"error":"Invalid symbol 33, offset 4."}}',
    });
    expect(readFileSync(path)).toEqual(png);
  });

  it("round-trips through the history commands in the localised Pictures folder and refuses other paths", async () => {
    const marker = join(session.desktop.root, "file-manager-opened");
    const app = await launch("history", (dirs) => {
      writeFileSync(join(dirs.config, "user-dirs.dirs"), 'XDG_PICTURES_DIR="$HOME/Bilder"\n');
      // A stand-in file manager: the desktop's default handler for folders, recording what it was asked to open.
      const script = join(dirs.data, "fake-file-manager.sh");
      writeFileSync(script, `#!/bin/sh\nprintf '%s' "$1" > '${marker}'\n`);
      chmodSync(script, 0o755);
      mkdirSync(join(dirs.data, "applications"), { recursive: true });
      writeFileSync(
        join(dirs.data, "applications", "fake-file-manager.desktop"),
        `[Desktop Entry]\nType=Application\nName=Fake file manager\nExec=${script} %u\nMimeType=inode/directory;\n`,
      );
      writeFileSync(join(dirs.config, "mimeapps.list"), "[Default Applications]\ninode/directory=fake-file-manager.desktop\n");
    });
    const folder = join(app.dirs.home, "Bilder", "Quillframe");
    expect(await value(app, "get_history_dir_path")).toBe(folder);
    expect(existsSync(folder)).toBe(true);

    const path = await value<string>(app, "save_history_screenshot", { pngBase64: payload });
    expect(path).toMatch(new RegExp(`^${folder}/screenshot-\\d+\\.png$`));
    expect(readFileSync(path)).toEqual(png);
    expect(await value(app, "load_history_screenshot", { path })).toBe(payload);

    const secret = join(app.dirs.home, "secret.txt");
    writeFileSync(secret, "private");
    for (const outside of [secret, join(folder, "..", "..", "secret.txt")]) {
      expect(await app.invoke("load_history_screenshot", { path: outside })).toEqual({
        ok: false, error: `Refusing a path outside the screenshot history folder: ${outside}`,
      });
      expect((await app.invoke("delete_history_screenshot", { path: outside })).ok).toBe(false);
    }
    expect(readFileSync(secret, "utf8")).toBe("private");

    expect(await app.invoke("delete_history_screenshot", { path })).toEqual({ ok: true, value: null });
    expect(existsSync(path)).toBe(false);
    expect(await app.invoke("delete_history_screenshot", { path })).toEqual({ ok: true, value: null });
    expect(await app.invoke("load_history_screenshot", { path })).toEqual({ ok: false, error: "No such file or directory" });
    expect(await app.invoke("load_history_screenshot", { path: "" })).toEqual({
      ok: false, error: "errors.export.history_screenshot_path_is_empty",
    });

    expect(await app.invoke("open_history_folder")).toEqual({ ok: true, value: null });
    const opened = await waitFor(() => (existsSync(marker) ? readFileSync(marker, "utf8") : undefined), "the file manager");
    // GIO hands a local folder over as a path or as a file URI, depending on the handler.
    expect(decodeURIComponent(opened).replace(/^file:\/\//, "")).toBe(folder);
  });

  it("keeps a captured image: its PNG goes to the history folder, an entry is listed, and the framed image is copied", async () => {
    const app = await launch("history-after-capture", (dirs) => {
      writeFileSync(join(dirs.config, "user-dirs.dirs"), 'XDG_PICTURES_DIR="$HOME/Pictures"\n');
    });
    await waitForPageReadiness(app.driver, "ready");
    await value(app, "plugin:event|emit", { event: "capture-finished", payload: { dataUrl: `data:image/png;base64,${payload}` } });

    const stored = await waitFor(
      async () => (await storedHistoryEntries<{ imagePath: string; width: number; height: number; thumbnailDataUrl: string }>(app.driver)) ?? undefined,
      "the history entry",
    );
    expect(stored).toHaveLength(1);
    const entry = stored[0];
    expect(entry?.imagePath).toMatch(new RegExp(`^${join(app.dirs.home, "Pictures", "Quillframe")}/screenshot-\\d+\\.png$`));
    expect(readFileSync(entry?.imagePath ?? "")).toEqual(png);
    expect([entry?.width, entry?.height]).toEqual([3, 2]);
    expect(entry?.thumbnailDataUrl.startsWith("data:image/jpeg;base64,")).toBe(true);

    // "Copy screenshot to clipboard" is on by default: the capture, framed, is on the clipboard.
    const copied = await waitFor(async () => {
      const read = await readClipboard(session.desktop.display, "image/png");
      return read.status === 0 && read.stdout.length > 0 ? read.stdout : undefined;
    }, "the copied capture");
    const file = join(session.desktop.root, "copied-capture.png");
    writeFileSync(file, copied);
    const { stdout } = await run("identify", ["-format", "%w %h", file]);
    const [width, height] = stdout.split(" ").map(Number);
    expect(width).toBeGreaterThan(3); // the frame's padding surrounds the 3 × 2 capture
    expect(height).toBeGreaterThan(2);

    // The automatic copy is drawn and encoded in a worker; the Copy action draws the same framed
    // picture on the page: the clipboard must hold the same image either way.
    await app.driver
      .findElement(By.xpath("//div[contains(@class,'qf-action-bar')]/button[starts-with(normalize-space(), 'Copy')]"))
      .click();
    await waitFor(async () => ((await statusText(app.driver)) === "Copied to clipboard" ? true : undefined), "the Copy action's status");
    const recopied = await readClipboard(session.desktop.display, "image/png");
    expect(recopied.stdout.equals(copied)).toBe(true);
    await screenshot(session.desktop.display, join(testOutput, "output-after-capture.png"));
  });
});

describe("start at login", () => {
  it("enable writes a valid entry that starts this binary, disable removes it", async () => {
    const app = await launch("autostart");
    const entry = join(app.dirs.config, "autostart", "org.quillframe.Quillframe.desktop");
    expect(await value(app, "plugin:autostart|is_enabled")).toBe(false);
    await value(app, "plugin:autostart|enable");
    expect(await value(app, "plugin:autostart|is_enabled")).toBe(true);
    const text = readFileSync(entry, "utf8");
    expect(text).toContain(`\nExec="${realpathSync(appBinary)}"\n`);
    expect(text.startsWith("[Desktop Entry]\nType=Application\n")).toBe(true);
    const validated = await run("desktop-file-validate", [entry]).then(
      (outcome) => ({ ok: true, output: outcome.stdout + outcome.stderr }),
      (error: { stdout?: string; stderr?: string }) => ({ ok: false, output: `${error.stdout ?? ""}${error.stderr ?? ""}` }),
    );
    expect(validated).toEqual({ ok: true, output: "" });
    await value(app, "plugin:autostart|disable");
    expect(existsSync(entry)).toBe(false);
    expect(await value(app, "plugin:autostart|is_enabled")).toBe(false);
  });
});

describe("the save dialog", () => {
  /** Starts a dialog request from the page without waiting; its answer lands in window.__dialogAnswer. */
  async function requestSaveDialog(app: AppUnderTest, options: Record<string, unknown>): Promise<void> {
    await app.driver.executeScript(
      `window.__dialogAnswer = undefined;
       window.webkit.messageHandlers.quillframe
         .postMessage({ token: window.__QUILLFRAME_BRIDGE__.token, label: "main", cmd: "plugin:dialog|save", args: { options: arguments[0] } })
         .then((value) => (window.__dialogAnswer = { ok: true, value }), (error) => (window.__dialogAnswer = { ok: false, error: String(error.message) }));`,
      options,
    );
  }

  async function answer(app: AppUnderTest): Promise<unknown> {
    return waitFor(async () => (await app.driver.executeScript("return window.__dialogAnswer")) ?? undefined, "the dialog's answer");
  }

  it("opens a native chooser with the suggested name in Pictures, without blocking other commands", async () => {
    const app = await launch("save-dialog", (dirs) => mkdirSync(join(dirs.home, "Pictures"), { recursive: true }));
    await requestSaveDialog(app, { defaultPath: "quillframe-42.png", filters: [{ name: "PNG", extensions: ["png"] }] });
    const dialog = await saveDialogWindow(session.desktop.display);
    // The event loop keeps serving commands while the chooser is open.
    expect(await value(app, "get_history_dir_path")).toBe(join(app.dirs.home, "Pictures", "Quillframe"));
    await screenshot(session.desktop.display, join(testOutput, "output-save-dialog.png"));
    await pressKeyIn(session.desktop.display, dialog, "Return");
    expect(await answer(app)).toEqual({ ok: true, value: join(app.dirs.home, "Pictures", "quillframe-42.png") });

    await requestSaveDialog(app, { defaultPath: "again.png" });
    await pressKeyIn(session.desktop.display, await saveDialogWindow(session.desktop.display), "Escape");
    expect(await answer(app)).toEqual({ ok: true, value: null });

    await requestSaveDialog(app, { filters: "png" });
    expect(await answer(app)).toEqual({ ok: false, error: "invalid dialog options: `filters` must be an array" });
  });
});
