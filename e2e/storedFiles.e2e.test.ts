// Faults in the files the app keeps, met the way a user meets them: a tray icon folder that is
// read-only or full at start, FIFOs where the app expects its own records or history images,
// temporaries a killed save left behind, a cut-short history list and history image, and a full
// history folder. Full and read-only folders are real tmpfs mounts when the tests run as root
// (as CI does); without root the read-only folder is a folder without write permission and the
// full-disk cases are skipped, since no unprivileged way makes a folder report ENOSPC.
import { execFile } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, statSync, truncateSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { By, type WebDriver } from "selenium-webdriver";
import { launchApp, makeUserDirs, waitFor, type AppUnderTest, type UserDirs } from "./support/app";
import { startDesktop, type Desktop } from "./support/desktop";
import { shownImageUrl, statusText, waitForShownImage } from "./support/editorPage";
import { storedHistoryEntries } from "./support/historyStorage";
import { reloadPage, waitForPageReadiness } from "./support/pageReadiness";
import { encodeRgbaPng } from "./support/pngWriter";
import { scaled } from "./support/timeScale";

const run = promisify(execFile);
const asRoot = process.getuid?.() === 0;
const APP_ID = "org.quillframe.Quillframe";
const TRAY_FALLBACK = "the tray icon is shown from its built-in pixels instead";

let desktop: Desktop;
const mounted: string[] = [];

/** A tmpfs of `kib` KiB at `dir`; "ro" mounts it read-only. Unmounted after the file's tests. */
async function mountTmpfs(dir: string, kib: number, mode: "rw" | "ro"): Promise<void> {
  mkdirSync(dir, { recursive: true });
  await run("mount", ["-t", "tmpfs", "-o", `size=${kib}k,mode=0700,${mode}`, "tmpfs", dir]);
  mounted.push(dir);
}

/** Fills the file system holding `dir` until it reports no space left. */
function fill(dir: string): void {
  const chunk = Buffer.alloc(4096, 0x5a);
  const filler = join(dir, "filler");
  for (;;) {
    try {
      writeFileSync(filler, chunk, { flag: "a" });
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code === "ENOSPC") return;
      throw error;
    }
  }
}

/** A folder the app cannot write into: a read-only mount as root, else a folder without write permission. */
async function readOnlyFolder(dir: string): Promise<void> {
  if (asRoot) return mountTmpfs(dir, 64, "ro");
  mkdirSync(dir, { recursive: true });
  chmodSync(dir, 0o500);
}

function opaquePixels(width: number, height: number, seed: number): Uint8Array {
  const rgba = new Uint8Array(width * height * 4);
  for (let index = 0; index < width * height; index += 1) {
    rgba.set([(index * 7 + seed * 31) & 0xff, (index * 13 + seed * 17) & 0xff, (seed * 59 + (index >> 3)) & 0xff, 255], index * 4);
  }
  return rgba;
}

const dataUrlOf = (png: Buffer) => `data:image/png;base64,${png.toString("base64")}`;

function userWithPictures(name: string): UserDirs {
  const dirs = makeUserDirs(desktop, name);
  writeFileSync(join(dirs.config, "user-dirs.dirs"), 'XDG_PICTURES_DIR="$HOME/Pictures"\n');
  mkdirSync(join(dirs.home, "Pictures", "Quillframe"), { recursive: true });
  return dirs;
}

const historyFolder = (dirs: UserDirs) => join(dirs.home, "Pictures", "Quillframe");

async function waitForStatus(driver: WebDriver, expected: string): Promise<void> {
  await waitFor(async () => ((await statusText(driver)) === expected ? true : undefined), `the status "${expected}"`);
}

async function emitCapture(app: AppUnderTest, png: Buffer): Promise<void> {
  const reply = await app.invoke("plugin:event|emit", { event: "capture-finished", payload: { dataUrl: dataUrlOf(png) } });
  if (!reply.ok) throw new Error(`emit failed: ${reply.error}`);
}

interface StoredEntry {
  readonly id: string;
  readonly imagePath: string | null;
  readonly width: number;
}

const storedHistory = async (driver: WebDriver) => (await storedHistoryEntries<StoredEntry>(driver)) ?? [];

async function waitForEntries(driver: WebDriver, count: number): Promise<StoredEntry[]> {
  return waitFor(async () => {
    const entries = await storedHistory(driver);
    return entries.length === count ? entries : undefined;
  }, `${count} stored history entries`);
}

beforeAll(async () => {
  desktop = await startDesktop();
});

afterAll(async () => {
  for (const dir of mounted.reverse()) await run("umount", ["-l", dir]).catch(() => undefined);
  await desktop?.stop();
});

describe("start-up with damaged stored files", () => {
  let app: AppUnderTest;
  let dirs: UserDirs;
  const leftovers = [".screenshot-1765800000000.png.Xy7Q2a", ".screenshot-1765800000001-1.png.0aZ9bB"];
  const others = ["screenshot-1765800000000.png", ".screenshot-1765800000000.png.part", ".holiday.png.Xy7Q2a", "notes.txt"];
  const appData = () => join(dirs.data, APP_ID);

  beforeAll(async () => {
    dirs = userWithPictures("stored-files-start");
    // What a save killed with SIGKILL leaves: the hidden temporary of the atomic write, next to
    // files of the same shape that are not the app's own.
    const history = historyFolder(dirs);
    for (const name of leftovers) writeFileSync(join(history, name), Buffer.alloc(1 << 20, 0x89));
    for (const name of others) writeFileSync(join(history, name), `keep ${name}`);
    // FIFOs in place of the records read at start and by commands: a blocking open of any of
    // them would hang start-up or the main loop.
    mkdirSync(appData(), { recursive: true });
    for (const name of ["wayland-capture.json", "gnome-print-backup.json"]) await run("mkfifo", [join(appData(), name)]);
    mkdirSync(join(dirs.config, "autostart"), { recursive: true });
    await run("mkfifo", [join(dirs.config, "autostart", `${APP_ID}.desktop`)]);
    await readOnlyFolder(join(dirs.runtime, "quillframe-icons"));
    // A Wayland session type makes the capture environment read the portal record.
    app = await launchApp(desktop, { name: "stored-files-start", dirs, env: { XDG_SESSION_TYPE: "wayland" } });
    await waitForPageReadiness(app.driver, "ready");
  }, scaled(120_000));

  afterAll(async () => {
    await app?.stop();
  });

  it("comes up with a read-only tray icon folder and says that the tray draws its built-in icon", () => {
    expect(app.stderr()).toContain(TRAY_FALLBACK);
    expect(app.exitStatus()).toBeUndefined();
  });

  it("removes only the temporaries a killed save left in the history folder", () => {
    const left = readdirSync(historyFolder(dirs)).sort();
    expect(left).toEqual([...others].sort());
    for (const name of others) expect(readFileSync(join(historyFolder(dirs), name), "utf8")).toBe(`keep ${name}`);
  });

  it("answers the commands that read the FIFO records at once, as if the records were missing", async () => {
    const environment = await app.invoke("get_capture_environment");
    expect(environment).toMatchObject({ ok: true, value: { isWayland: true, screenshotPortal: "unknown" } });
    expect(await app.invoke("plugin:autostart|is_enabled")).toEqual({ ok: true, value: false });
    expect(app.stderr()).toContain(`could not read ${join(appData(), "wayland-capture.json")}: Not a regular file`);
  });
});

describe.skipIf(!asRoot)("start-up with a full tray icon folder", () => {
  it("comes up and says that the tray draws its built-in icon", async () => {
    const dirs = makeUserDirs(desktop, "stored-files-full-tray");
    const icons = join(dirs.runtime, "quillframe-icons");
    await mountTmpfs(icons, 16, "rw");
    fill(icons);
    const app = await launchApp(desktop, { name: "stored-files-full-tray", dirs });
    try {
      await waitForPageReadiness(app.driver, "ready");
      expect(app.stderr()).toContain("No space left on device");
      expect(app.stderr()).toContain(TRAY_FALLBACK);
      expect(await app.invoke("get_capture_environment")).toMatchObject({ ok: true });
    } finally {
      await app.stop();
    }
  }, scaled(120_000));
});

describe("the screenshot history with damaged files", () => {
  let app: AppUnderTest;
  let dirs: UserDirs;
  const pngs = [1, 2, 3].map((seed) => encodeRgbaPng(30 + seed, 20, opaquePixels(30 + seed, 20, seed)));

  beforeAll(async () => {
    dirs = userWithPictures("stored-files-history");
    app = await launchApp(desktop, { name: "stored-files-history", dirs });
    await waitForPageReadiness(app.driver, "ready");
    await app.driver.executeScript(`localStorage.setItem("quillframe.settings", JSON.stringify({ ...JSON.parse(localStorage.getItem("quillframe.settings") ?? "{}"), copyCaptureToClipboard: false }))`);
    await reloadPage(app.driver);
  }, scaled(120_000));

  afterAll(async () => {
    await app?.stop();
  });

  it("FIFOs in the history folder are refused at once and leave the workers free for saves", async () => {
    const folder = historyFolder(dirs);
    const fifos = [1, 2, 3, 4, 5, 6].map((n) => join(folder, `screenshot-17658000000${n}0.png`));
    for (const fifo of fifos) await run("mkfifo", [fifo]);
    // More calls at once than the worker pool has threads: none may hang.
    const answers = await Promise.all(fifos.map((path) => app.invoke("load_history_screenshot", { path })));
    answers.forEach((answer, index) => expect(answer).toEqual({ ok: false, error: `Not a regular file: ${fifos[index]}` }));
    const saved = await app.invoke("save_history_screenshot", { pngBase64: (pngs[0] as Buffer).toString("base64") });
    expect(saved.ok).toBe(true);
    expect(readFileSync(saved.value as string)).toEqual(pngs[0]);
  });

  it("the save commands refuse bytes that are not a PNG and relative paths, writing nothing", async () => {
    const notPng = Buffer.from("GIF89a not a png").toString("base64");
    const png = (pngs[0] as Buffer).toString("base64");
    const before = readdirSync(historyFolder(dirs)).sort();
    const cases: [string, Record<string, unknown>, string][] = [
      ["save_history_screenshot", { pngBase64: notPng }, "errors.invalid_png_payload"],
      ["save_png_file", { path: join(dirs.home, "out.png"), pngBase64: notPng }, "errors.invalid_png_payload"],
      ["save_png_file", { path: "out.png", pngBase64: png }, "errors.export.save_path_must_be_absolute"],
      ["save_png_file", { path: "../out.png", pngBase64: png }, "errors.export.save_path_must_be_absolute"],
    ];
    for (const [command, args, error] of cases) expect(await app.invoke(command, args)).toEqual({ ok: false, error });
    expect(readdirSync(historyFolder(dirs)).sort()).toEqual(before);
    expect(existsSync(join(dirs.home, "out.png"))).toBe(false);
  });

  it("a history list cut short by five characters is kept aside, reported once and rebuilt with the PNG files no entry names; the next capture keeps it", async () => {
    const driver = app.driver;
    // The first test saved a PNG into the history folder that no entry records.
    const orphans = readdirSync(historyFolder(dirs)).filter((name) => /^screenshot-\d+\.png$/.test(name) && statSync(join(historyFolder(dirs), name)).isFile());
    expect(orphans).toHaveLength(1);
    const orphan = join(historyFolder(dirs), orphans[0] as string);
    let shown: string | null = null;
    for (const png of pngs.slice(0, 2)) {
      await emitCapture(app, png);
      shown = await waitForShownImage(driver, shown);
    }
    const before = await waitForEntries(driver, 2);
    const damaged = (await driver.executeScript(
      `const text = localStorage.getItem("quillframe.history"); const cut = text.slice(0, -5);
       localStorage.setItem("quillframe.history", cut); return cut;`,
    )) as string;
    await reloadPage(driver);
    await waitForStatus(
      driver,
      "The saved history list could not be read. It was kept as quillframe.history.backup and 3 entries were rebuilt from the saved screenshots.",
    );
    expect(await driver.executeScript(`return localStorage.getItem("quillframe.history.backup")`)).toBe(damaged);
    const rebuilt = await storedHistory(driver);
    expect(rebuilt.slice(0, 2).map((entry) => entry.id)).toEqual(before.map((entry) => entry.id));
    expect(rebuilt[2]).toMatchObject({ imagePath: orphan, width: 31 });
    await driver.findElement(By.css(".qf-rail-button[data-panel=history]")).click();
    await waitFor(async () => ((await driver.findElements(By.css(".qf-history-entry"))).length === 3 ? true : undefined), "three entries in the panel");
    // The entry made from the file opens its image.
    await driver.findElement(By.css(`.qf-history-entry[data-entry-id="${rebuilt[2]?.id ?? ""}"] .qf-history-thumb`)).click();
    await waitForStatus(driver, "History item loaded");

    // Said once: the next start finds a whole list again.
    await reloadPage(driver);
    expect((await statusText(driver)) ?? "").not.toContain("could not be read");

    await emitCapture(app, pngs[2] as Buffer);
    await waitForShownImage(driver, null);
    const after = await waitForEntries(driver, 4);
    expect(after.slice(1).map((entry) => entry.id)).toEqual(rebuilt.map((entry) => entry.id));
    expect(await driver.executeScript(`return localStorage.getItem("quillframe.history.backup")`)).toBe(damaged);
  });

  it("an entry whose PNG was cut short says so instead of \"History item loaded\"", async () => {
    const driver = app.driver;
    const [newest, older] = await storedHistory(driver);
    if (newest === undefined || older?.imagePath == null) throw new Error("entries missing");
    truncateSync(older.imagePath, statSync(older.imagePath).size - 5);
    const shownBefore = await shownImageUrl(driver);
    const thumb = By.css(`.qf-history-entry[data-entry-id="${older.id}"] .qf-history-thumb`);
    if ((await driver.findElements(thumb)).length === 0) await driver.findElement(By.css(".qf-rail-button[data-panel=history]")).click();
    await waitFor(async () => ((await driver.findElements(thumb)).length === 1 ? true : undefined), "the entry in the history panel");
    await driver.findElement(thumb).click();
    await waitForStatus(driver, "History screenshot is damaged or incomplete");
    // The editor keeps the image it had rather than an empty canvas.
    expect(await shownImageUrl(driver)).toBe(shownBefore);
  });

  it.skipIf(!asRoot)("a full history folder says what could not be saved", async () => {
    const driver = app.driver;
    const folder = historyFolder(dirs);
    await mountTmpfs(folder, 16, "rw");
    fill(folder);
    await emitCapture(app, encodeRgbaPng(64, 64, opaquePixels(64, 64, 9)));
    await waitForStatus(driver, "Could not save the screenshot: No space left on device");
    expect(readdirSync(folder).filter((name) => name.startsWith(".screenshot-"))).toEqual([]);
    expect(existsSync(join(folder, "filler"))).toBe(true);
  });
});
