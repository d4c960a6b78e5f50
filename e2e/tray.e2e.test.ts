import { execFile } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { startDesktop, type Desktop } from "./support/desktop";
import { launchApp, lockFile, waitFor, type AppUnderTest } from "./support/app";
import { startStatusNotifierWatcher, type StatusNotifierWatcherPeer } from "./support/statusNotifierWatcher";
import { connectTray, TRAY_ITEM_PATH, type TrayPeer } from "./support/tray";
import { requestWindowClose, viewableTopLevels, visibleWindows } from "./support/x11";
import { quietPeriod } from "./support/timeScale";

// The tray is driven as a StatusNotifierItem host drives it: over the private session bus,
// reading the menu with com.canonical.dbusmenu.GetLayout and clicking with its Event method.

const run = promisify(execFile);

const ENGLISH = ["Show window", "Take screenshot", "Take delayed screenshot", "Quit"];

let desktop: Desktop;
const running: AppUnderTest[] = [];
const watchers: StatusNotifierWatcherPeer[] = [];

async function startWatcher(): Promise<StatusNotifierWatcherPeer> {
  const watcher = await startStatusNotifierWatcher(desktop);
  watchers.push(watcher);
  return watcher;
}

async function launchWithTray(name: string): Promise<{ app: AppUnderTest; tray: TrayPeer }> {
  const app = await launchApp(desktop, { name });
  running.push(app);
  const tray = await connectTray(app);
  await mainViewStarted(app);
  return { app, tray };
}

/**
 * The main view syncs the tray labels from its catalogue once it has rendered; relabelling before
 * that would race with it. Its start-up effect has run once the view is in the page and two frames
 * have passed, and commands reach the core in the order the page sends them.
 */
async function mainViewStarted(app: AppUnderTest): Promise<void> {
  await waitFor(async () => ((await app.driver.executeScript("return document.querySelector('.qf-main-view') !== null")) === true ? true : undefined), "the main view to render");
  await app.driver.executeAsyncScript("const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done(null)));");
}

async function labels(tray: TrayPeer): Promise<string[]> {
  return (await tray.menu()).map((entry) => entry.label);
}

/**
 * Records every event the core hands to the page through its event entry point, and passes it
 * on to the page's own listeners. Installed once the page's script has run (the root has rendered).
 */
async function recordPageEvents(app: AppUnderTest): Promise<void> {
  await waitFor(async () => {
    const count = await app.driver.executeScript("return document.getElementById('root')?.childElementCount ?? 0");
    return typeof count === "number" && count > 0 ? true : undefined;
  }, "the page to render");
  await app.driver.executeScript(`
    window.__recordedEvents = [];
    const forward = window.__quillframeEvent;
    window.__quillframeEvent = (name, payload) => {
      window.__recordedEvents.push([name, payload]);
      if (typeof forward === "function") forward(name, payload);
    };`);
}

async function pageEvents(app: AppUnderTest): Promise<unknown[]> {
  return (await app.driver.executeScript("return window.__recordedEvents")) as unknown[];
}

async function mainWindowVisible(app: AppUnderTest): Promise<unknown> {
  return (await app.invoke("plugin:window|is_visible", { label: "main" })).value;
}

async function hideMainWindow(app: AppUnderTest): Promise<void> {
  await waitFor(async () => ((await visibleWindows(desktop.display, "Quillframe")).length === 1 ? true : undefined), "main window");
  await requestWindowClose(desktop.display, "Quillframe");
  await waitFor(async () => ((await mainWindowVisible(app)) === false ? true : undefined), "the main window to hide");
}

function pngSize(path: string): { width: number; height: number } {
  const bytes = readFileSync(path);
  expect(bytes.subarray(0, 8)).toEqual(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

beforeAll(async () => {
  desktop = await startDesktop();
});

afterEach(async () => {
  while (running.length > 0) await running.pop()?.stop();
  while (watchers.length > 0) await watchers.pop()?.stop();
});

afterAll(async () => {
  await desktop.stop();
});

describe("tray icon", () => {
  it("is exported with its id, title, the application icon and the four items in English", async () => {
    const { app, tray } = await launchWithTray("exported");

    expect(await labels(tray)).toEqual(ENGLISH);
    const properties = await tray.properties();
    expect(properties).toContain("'Id': <'quillframe-tray'>");
    expect(properties).toContain("'Title': <'Quillframe'>");
    expect(properties).toContain("'Status': <'Active'>");
    expect(properties).toContain("'IconName': <'quillframe'>");
    const iconDir = join(app.dirs.runtime, "quillframe-icons");
    expect(properties).toContain(`'IconThemePath': <'${iconDir}'>`);
    expect(properties).toContain(`'Menu': <objectpath '${TRAY_ITEM_PATH}/Menu'>`);
    // Not a menu-only item: a primary click is the item's own (Activate), the menu is for the other button.
    expect(properties).toContain("'ItemIsMenu': <false>");
    expect(properties).toContain("'Category': <'ApplicationStatus'>");
    expect(properties).toContain("'ToolTip': <('quillframe', @a(iiay) [], 'Quillframe', '')>");
    const pixmapSizes = [...properties.matchAll(/\((\d+), (\d+), \[byte 0x|\((\d+), (\d+), \[0x/g)].map((m) => `${m[1] ?? m[3]}x${m[2] ?? m[4]}`);
    expect(pixmapSizes).toEqual(["16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128"]);
    expect(pngSize(join(iconDir, "quillframe.png"))).toEqual({ width: 128, height: 128 });
  });

  it("is the same icon the windows carry, in every embedded size", async () => {
    const { app } = await launchWithTray("window-icon");
    await app.pid();
    const [window] = await waitFor(async () => {
      const found = await visibleWindows(desktop.display, "Quillframe");
      return found.length === 1 ? found : undefined;
    }, "main window");
    // -len: by default xprop cuts a long property short, and the 256-pixel icon is at its end.
    const { stdout } = await run("xprop", ["-len", "100000000", "-id", window ?? "", "_NET_WM_ICON"], {
      env: { ...process.env, DISPLAY: desktop.display },
      maxBuffer: 64 * 1024 * 1024,
    });
    const sizes = [...stdout.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((match) => `${match[1]}x${match[2]}`);
    expect(sizes).toEqual(["16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"]);
  });
});

describe("tray menu", () => {
  it("sends tray-capture and tray-capture-delay to the page without showing the hidden window", async () => {
    const { app, tray } = await launchWithTray("capture-items");
    await recordPageEvents(app);
    await hideMainWindow(app);

    await tray.click("Take screenshot");
    await waitFor(async () => ((await pageEvents(app)).length === 1 ? true : undefined), "tray-capture in the page");
    await tray.click("Take delayed screenshot");
    await waitFor(async () => ((await pageEvents(app)).length === 2 ? true : undefined), "tray-capture-delay in the page");

    expect(await pageEvents(app)).toEqual([
      ["tray-capture", null],
      ["tray-capture-delay", null],
    ]);
    expect(await mainWindowVisible(app)).toBe(false);
  });

  it("shows the hidden main window from Show window", async () => {
    const { app, tray } = await launchWithTray("show-item");
    await hideMainWindow(app);

    await tray.click("Show window");
    await waitFor(async () => ((await mainWindowVisible(app)) === true ? true : undefined), "the window from the menu");
    expect(await visibleWindows(desktop.display, "Quillframe")).toHaveLength(1);
  });

  it("quits with status 0 from Quit and releases the instance lock", async () => {
    const { app, tray } = await launchWithTray("quit-item");
    await app.pid();
    expect(existsSync(lockFile(app.dirs))).toBe(true);

    await tray.click("Quit");

    expect(await app.waitForExit()).toBe(0);
    expect(existsSync(lockFile(app.dirs))).toBe(false);
  });
});

// A tray host finds the icon through the StatusNotifierWatcher it registers with (here the test
// peer tests/peers/status_notifier_watcher_peer.py, in place of a panel's watcher) and then calls the
// item's methods as the user clicks: Activate for the primary button, ContextMenu for the other one
// when it does not show the exported menu itself.
describe("tray icon on a StatusNotifier host", () => {
  it("registers its item with the watcher and shows the hidden window on Activate only", async () => {
    const watcher = await startWatcher();
    const { app, tray } = await launchWithTray("activate");

    const registrations = await waitFor(async () => {
      const found = await watcher.registrations();
      return found.length > 0 ? found : undefined;
    }, "the item's registration");
    expect(registrations).toEqual([{ sender: tray.busName, service: TRAY_ITEM_PATH, busName: tray.busName, path: TRAY_ITEM_PATH }]);

    await hideMainWindow(app);
    // A middle click (SecondaryActivate) and the wheel (Scroll) leave the window hidden. The item
    // acts on each call before it reads the next one, so the property read after them comes after.
    await tray.callItem("SecondaryActivate", 5, 5);
    await tray.call(TRAY_ITEM_PATH, "org.kde.StatusNotifierItem.Scroll", "1", "vertical");
    await tray.properties();
    expect(await mainWindowVisible(app)).toBe(false);

    await tray.callItem("Activate", 5, 5);
    await waitFor(async () => ((await mainWindowVisible(app)) === true ? true : undefined), "the window from Activate");
    expect(await visibleWindows(desktop.display, "Quillframe")).toHaveLength(1);
  });

  it("registers with a watcher that appears after it, and again when the watcher restarts", async () => {
    const { tray } = await launchWithTray("late-watcher");
    const expected = [{ sender: tray.busName, service: TRAY_ITEM_PATH, busName: tray.busName, path: TRAY_ITEM_PATH }];

    for (const round of ["first watcher", "restarted watcher"]) {
      const watcher = await startWatcher();
      const found = await waitFor(async () => {
        const registrations = await watcher.registrations();
        return registrations.length > 0 ? registrations : undefined;
      }, `the registration with the ${round}`);
      expect(found).toEqual(expected);
      await watchers.pop()?.stop();
    }
  });

  it("pops its menu up where ContextMenu says, and the popped-up items work", async () => {
    const { app, tray } = await launchWithTray("context-menu");
    await hideMainWindow(app);
    const before = new Set((await viewableTopLevels(desktop.display)).map((window) => window.id));

    await tray.callItem("ContextMenu", 300, 200);

    // The menu's window has its corner at the point; GTK may map helper windows off the screen.
    const menu = await waitFor(async () => {
      const added = (await viewableTopLevels(desktop.display)).filter((window) => !before.has(window.id));
      return added.find((window) => Math.abs(window.x - 300) <= 8 && Math.abs(window.y - 200) <= 8 && window.height > 40);
    }, "the popped-up menu");
    // Four items one above the other: the middle of the first one is "Show window".
    const env = { ...process.env, DISPLAY: desktop.display };
    const at = [String(Math.round(menu.x + menu.width / 2)), String(Math.round(menu.y + menu.height / 8))];
    await run("xdotool", ["mousemove", ...at], { env });
    await run("xdotool", ["click", "1"], { env });

    await waitFor(async () => ((await mainWindowVisible(app)) === true ? true : undefined), "the window from the popped-up Show window");
    await waitFor(async () => ((await viewableTopLevels(desktop.display)).some((window) => window.id === menu.id) ? undefined : true), "the menu to close");
  });
});

describe("update_tray_labels", () => {
  it("relabels all four items", async () => {
    const { app, tray } = await launchWithTray("relabel");
    const german = {
      show: "Fenster anzeigen",
      capture: "Bildschirmfoto aufnehmen",
      captureDelay: "Verzögertes Bildschirmfoto",
      quit: "Beenden",
    };

    expect(await app.invoke("update_tray_labels", { labels: german })).toEqual({ ok: true, value: null });

    const expected = [german.show, german.capture, german.captureDelay, german.quit];
    await waitFor(async () => (JSON.stringify(await labels(tray)) === JSON.stringify(expected) ? true : undefined), "new labels");
    // The items keep working under their new labels.
    await recordPageEvents(app);
    await tray.click(german.capture);
    await waitFor(async () => ((await pageEvents(app)).length === 1 ? true : undefined), "tray-capture in the page");
  });

  it("refuses a malformed payload with the shell's text and changes no label", async () => {
    const { app, tray } = await launchWithTray("malformed-labels");
    const valid = { show: "A", capture: "B", captureDelay: "C", quit: "D" };
    const prefix = "invalid args `labels` for command `update_tray_labels`: ";
    const cases: [Record<string, unknown>, string][] = [
      [{}, `${prefix}missing required key \`labels\``],
      [{ labels: "Show window" }, `${prefix}expected an object, found a string`],
      [{ labels: null }, `${prefix}expected an object, found null`],
      [{ labels: { show: "A", capture: "B", captureDelay: "C" } }, `${prefix}missing required field \`quit\``],
      [{ labels: { ...valid, captureDelay: 5 } }, `${prefix}field \`captureDelay\` must be a string, found number`],
      [{ labels: { ...valid, show: null } }, `${prefix}field \`show\` must be a string, found null`],
      [{ labels: { ...valid, quit: ["D"] } }, `${prefix}field \`quit\` must be a string, found array`],
    ];

    for (const [args, error] of cases) {
      expect(await app.invoke("update_tray_labels", args)).toEqual({ ok: false, error });
    }

    // Give a late menu update time to reach the bus before reading it.
    await quietPeriod(500);
    expect(await labels(tray)).toEqual(ENGLISH);
  });

  it("stops at a label it cannot set: earlier items change, later ones keep their text", async () => {
    const { app, tray } = await launchWithTray("partial-labels");

    const reply = await app.invoke("update_tray_labels", {
      labels: { show: "Eins", capture: "Zwei\u0000Drei", captureDelay: "Vier", quit: "Fünf" },
    });

    expect(reply).toEqual({
      ok: false,
      error: "Cannot set the label of tray item `capture`: it must be UTF-8 text without NUL characters",
    });
    const expected = ["Eins", "Take screenshot", "Take delayed screenshot", "Quit"];
    await waitFor(async () => (JSON.stringify(await labels(tray)) === JSON.stringify(expected) ? true : undefined), "the first label");
    await quietPeriod(500);
    expect(await labels(tray)).toEqual(expected);
  });
});
