import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { waitFor, type AppUnderTest } from "./app";
import { scaled } from "./timeScale";

const run = promisify(execFile);

/** Where the app exports its StatusNotifierItem "quillframe-tray" and, below it, the item's dbusmenu. */
export const TRAY_ITEM_PATH = "/org/ayatana/NotificationItem/quillframe_tray";
export const TRAY_MENU_PATH = `${TRAY_ITEM_PATH}/Menu`;

export interface MenuEntry {
  id: number;
  label: string;
}

/** The tray as a StatusNotifierItem host sees it: the app's D-Bus objects on the session bus. */
export interface TrayPeer {
  busName: string;
  call(path: string, method: string, ...args: string[]): Promise<string>;
  /** The menu's items in order, read with com.canonical.dbusmenu.GetLayout. */
  menu(): Promise<MenuEntry[]>;
  /** Clicks the item with this label, as a tray host does when the user picks it. */
  click(label: string): Promise<void>;
  /** The StatusNotifierItem's properties, as the text gdbus prints. */
  properties(): Promise<string>;
  /** Calls a method of the StatusNotifierItem with a host's click position, as a tray host does. */
  callItem(method: "Activate" | "SecondaryActivate" | "ContextMenu", x: number, y: number): Promise<void>;
}

function unescapeGVariantString(text: string): string {
  return text.replace(/\\(u[0-9a-fA-F]{4}|x[0-9a-fA-F]{2}|.)/g, (_, escape: string) => {
    if (escape.startsWith("u") || escape.startsWith("x")) return String.fromCharCode(parseInt(escape.slice(1), 16));
    return escape === "n" ? "\n" : escape;
  });
}

/** The top-level entries of a GetLayout reply in gdbus's text form. */
export function parseMenuLayout(reply: string): MenuEntry[] {
  const entries: MenuEntry[] = [];
  for (const item of reply.matchAll(/<\((\d+), \{([^}]*)\}/g)) {
    const label = /'label': <(?:'((?:[^'\\]|\\.)*)'|"((?:[^"\\]|\\.)*)")>/.exec(item[2] ?? "");
    entries.push({ id: Number(item[1]), label: unescapeGVariantString(label?.[1] ?? label?.[2] ?? "") });
  }
  return entries;
}

/** The unique bus name the app prints in automation mode once its tray is built. */
export function trayBusName(app: AppUnderTest): Promise<string> {
  return waitFor(() => /tray exported on the session bus as (:\d+\.\d+)/.exec(app.stderr())?.[1], "the tray's bus name");
}

export async function connectTray(app: AppUnderTest): Promise<TrayPeer> {
  const busName = await trayBusName(app);
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: app.env.DBUS_SESSION_BUS_ADDRESS };
  const call = async (path: string, method: string, ...args: string[]): Promise<string> => {
    const { stdout } = await run(
      "gdbus",
      ["call", "--session", "--dest", busName, "--object-path", path, "--method", method, "--", ...args],
      { env, timeout: scaled(10_000) },
    );
    return stdout.trim();
  };
  const menu = async () => parseMenuLayout(await call(TRAY_MENU_PATH, "com.canonical.dbusmenu.GetLayout", "0", "-1", "@as []"));
  // The menu is exported a moment after the bus name is printed.
  await waitFor(async () => ((await menu().catch(() => [])).length > 0 ? true : undefined), "the tray menu on the bus");
  return {
    busName,
    call,
    menu,
    async click(label) {
      const entry = (await menu()).find((candidate) => candidate.label === label);
      if (entry === undefined) throw new Error(`the tray menu has no item labelled "${label}"`);
      await call(TRAY_MENU_PATH, "com.canonical.dbusmenu.Event", String(entry.id), "clicked", "<int32 0>", "0");
    },
    properties: () => call(TRAY_ITEM_PATH, "org.freedesktop.DBus.Properties.GetAll", "org.kde.StatusNotifierItem"),
    async callItem(method, x, y) {
      await call(TRAY_ITEM_PATH, `org.kde.StatusNotifierItem.${method}`, String(x), String(y));
    },
  };
}
