import { execFile } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { launchApp, waitFor, type AppUnderTest } from "./support/app";
import { startDesktop, type Desktop } from "./support/desktop";
import { testOutput } from "./support/paths";
import { decodePng } from "./support/pngReader";
import { connectTray } from "./support/tray";
import { startXfcePanel, type XfcePanel } from "./support/xfcePanel";
import { requestWindowClose, screenshot, viewableTopLevels, visibleWindows } from "./support/x11";

// The tray icon in a real panel: Xfce's panel with its Status Tray plugin, which runs the
// StatusNotifierWatcher, reads the item's icon and turns the user's clicks into Activate (left
// button) and its own rendering of the exported menu (right button).

const run = promisify(execFile);

let desktop: Desktop;
let panel: XfcePanel;
let app: AppUnderTest | undefined;

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The application icon's violet, which nothing else on the panel shows. */
function isIconViolet([r, g, b]: [number, number, number, number]): boolean {
  return b > 220 && r > 100 && r < 170 && g > 70 && g < 140;
}

/** Where the screen shows the icon's violet inside the panel, read from a real screenshot. */
async function iconOnPanel(name: string): Promise<Box | undefined> {
  const path = join(testOutput, name);
  // PNG32: the reader takes RGBA, and a nearly empty screen would otherwise be stored with a palette.
  await run("import", ["-display", desktop.display, "-window", "root", `PNG32:${path}`]);
  const image = decodePng(readFileSync(path));
  let box: Box | undefined;
  const { x, y, width, height } = panel.window;
  for (let row = y; row < y + height; row++) {
    for (let column = x; column < x + width; column++) {
      if (!isIconViolet(image.pixel(column, row))) continue;
      box = box === undefined ? { left: column, top: row, right: column, bottom: row } : { left: Math.min(box.left, column), top: Math.min(box.top, row), right: Math.max(box.right, column), bottom: Math.max(box.bottom, row) };
    }
  }
  return box;
}

async function mainWindowVisible(): Promise<unknown> {
  return (await app?.invoke("plugin:window|is_visible", { label: "main" }))?.value;
}

async function clickAt(x: number, y: number, button: "1" | "3"): Promise<void> {
  const env = { ...process.env, DISPLAY: desktop.display };
  await run("xdotool", ["mousemove", String(x), String(y)], { env });
  await run("xdotool", ["click", button], { env });
}

beforeAll(async () => {
  mkdirSync(testOutput, { recursive: true });
  desktop = await startDesktop({ screen: "1024x600" });
  panel = await startXfcePanel(desktop);
});

afterAll(async () => {
  await app?.stop();
  await panel?.stop();
  await desktop?.stop();
});

describe("tray icon in the Xfce panel", () => {
  it("appears in the panel; a left click shows the hidden window, a right click opens the menu whose items work", async () => {
    expect(await iconOnPanel("tray-panel-before.png")).toBeUndefined();
    app = await launchApp(desktop, { name: "xfce-panel" });
    await connectTray(app);

    // With no window manager the main window covers the panel: hide it first.
    await waitFor(async () => ((await visibleWindows(desktop.display, "Quillframe")).length === 1 ? true : undefined), "main window");
    await requestWindowClose(desktop.display, "Quillframe");
    await waitFor(async () => ((await mainWindowVisible()) === false ? true : undefined), "the main window to hide");

    const icon = await waitFor(async () => {
      const box = await iconOnPanel("tray-panel-icon.png");
      return box !== undefined && box.right - box.left >= 12 && box.bottom - box.top >= 12 ? box : undefined;
    }, "the icon in the panel", 30_000);
    // The panel scales the icon to its 24-pixel icon size.
    expect(icon.right - icon.left + 1).toBeLessThanOrEqual(24);
    expect(icon.bottom - icon.top + 1).toBeLessThanOrEqual(24);
    const centre = { x: Math.round((icon.left + icon.right) / 2), y: Math.round((icon.top + icon.bottom) / 2) };

    await clickAt(centre.x, centre.y, "1");
    await waitFor(async () => ((await mainWindowVisible()) === true ? true : undefined), "the window from a left click", 20_000);
    expect(await visibleWindows(desktop.display, "Quillframe")).toHaveLength(1);

    await requestWindowClose(desktop.display, "Quillframe");
    await waitFor(async () => ((await mainWindowVisible()) === false ? true : undefined), "the main window to hide again");
    const before = new Set((await viewableTopLevels(desktop.display)).map((window) => window.id));
    await clickAt(centre.x, centre.y, "3");
    const menu = await waitFor(async () => {
      const added = (await viewableTopLevels(desktop.display)).filter((window) => !before.has(window.id) && window.height > 40);
      return added[0];
    }, "the panel's menu for the icon", 20_000);
    await screenshot(desktop.display, join(testOutput, "tray-panel-menu.png"));
    // The panel draws the exported menu just below the panel; the right click did not show the window.
    expect(menu.y).toBeGreaterThanOrEqual(panel.window.y + panel.window.height - 1);
    expect(await mainWindowVisible()).toBe(false);

    // Four items one above the other: the middle of the first one is "Show window".
    await clickAt(Math.round(menu.x + menu.width / 2), Math.round(menu.y + menu.height / 8), "1");
    await waitFor(async () => ((await mainWindowVisible()) === true ? true : undefined), "the window from the panel's menu", 20_000);
  });
});
