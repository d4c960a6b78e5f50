import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./app";
import { stopProcess } from "./childProcess";
import type { Desktop } from "./desktop";
import { busNameHasOwner, WATCHER_NAME } from "./statusNotifierWatcher";
import { viewableTopLevels, type WindowGeometry } from "./x11";

/** Panel height in pixels, along the top edge of the screen. */
export const PANEL_SIZE = 32;

/** One panel along the top edge holding only the Status Tray plugin, which shows StatusNotifierItems. */
const PANEL_CONFIG = `<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="icon-size" type="uint" value="24"/>
      <property name="size" type="uint" value="${PANEL_SIZE}"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
`;

/** xfconfd lives in the multiarch library folder, which differs between machines. */
function xfconfDaemon(): string {
  for (const entry of readdirSync("/usr/lib")) {
    const candidate = join("/usr/lib", entry, "xfce4/xfconf/xfconfd");
    if (existsSync(candidate)) return candidate;
  }
  throw new Error("xfconfd is not installed (Debian package xfconf, a dependency of xfce4-panel)");
}

/**
 * The real Xfce panel (Debian's xfce4-panel) on the desktop's X server and bus, with its settings
 * daemon started by hand: the test bus starts no services. Its Status Tray plugin runs the
 * org.kde.StatusNotifierWatcher and draws every registered item's icon.
 */
export interface XfcePanel {
  window: WindowGeometry;
  stop(): Promise<void>;
}

export async function startXfcePanel(desktop: Desktop): Promise<XfcePanel> {
  const home = join(desktop.root, "xfce-panel");
  const config = join(home, "config");
  mkdirSync(join(config, "xfce4/xfconf/xfce-perchannel-xml"), { recursive: true });
  writeFileSync(join(config, "xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"), PANEL_CONFIG);
  const env = {
    PATH: process.env.PATH,
    LANG: "C.UTF-8",
    HOME: home,
    DISPLAY: desktop.display,
    DBUS_SESSION_BUS_ADDRESS: desktop.dbusAddress,
    XDG_CONFIG_HOME: config,
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_DATA_HOME: join(home, "data"),
    NO_AT_BRIDGE: "1",
  };
  const children: ChildProcess[] = [];
  const stop = async () => {
    while (children.length > 0) await stopProcess(children.pop() as ChildProcess);
  };
  try {
    children.push(spawn(xfconfDaemon(), [], { env, stdio: "ignore" }));
    await waitFor(async () => ((await busNameHasOwner(desktop, "org.xfce.Xfconf")) ? true : undefined), "xfconfd on the bus");
    const before = new Set((await viewableTopLevels(desktop.display)).map((window) => window.id));
    // No window manager runs on the test display; the panel needs none to draw.
    children.push(spawn("xfce4-panel", ["--disable-wm-check"], { env, stdio: "ignore" }));
    await waitFor(async () => ((await busNameHasOwner(desktop, WATCHER_NAME)) ? true : undefined), "the panel's status notifier watcher", 30_000);
    const window = await waitFor(async () => {
      const panel = (await viewableTopLevels(desktop.display)).find((candidate) => !before.has(candidate.id) && candidate.height >= PANEL_SIZE);
      return panel;
    }, "the panel's window", 30_000);
    return { window, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
