import { execFile, spawn, type ChildProcess } from "node:child_process";
import { resolve } from "node:path";
import type { Readable } from "node:stream";
import { promisify } from "node:util";
import { waitFor } from "./app";
import { firstLine, stopProcess } from "./childProcess";
import type { Desktop } from "./desktop";
import { repoRoot } from "./paths";

const run = promisify(execFile);

export const watcherPeerScript = resolve(repoRoot, "tests/peers/status_notifier_watcher_peer.py");
export const WATCHER_NAME = "org.kde.StatusNotifierWatcher";

/** One RegisterStatusNotifierItem call, and the item it names as a host resolves it. */
export interface ItemRegistration {
  sender: string;
  service: string;
  busName: string;
  path: string;
}

/**
 * A StatusNotifierWatcher on the desktop's private bus: the test peer
 * tests/peers/status_notifier_watcher_peer.py, speaking the interface a panel's watcher serves.
 */
export interface StatusNotifierWatcherPeer {
  registrations(): Promise<ItemRegistration[]>;
  stop(): Promise<void>;
}

export async function busNameHasOwner(desktop: Desktop, name: string): Promise<boolean> {
  const { stdout } = await run(
    "gdbus",
    ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name],
    { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: desktop.dbusAddress } },
  );
  return stdout.includes("true");
}

/** Starts the peer once no other watcher holds the name (a stopped one may still be leaving the bus). */
export async function startStatusNotifierWatcher(desktop: Desktop): Promise<StatusNotifierWatcherPeer> {
  await waitFor(async () => ((await busNameHasOwner(desktop, WATCHER_NAME)) ? undefined : true), "the watcher's name to be free");
  const peer: ChildProcess = spawn("/usr/bin/python3", [watcherPeerScript, desktop.dbusAddress], { stdio: ["ignore", "pipe", "inherit"] });
  const ready = await firstLine(peer.stdout as Readable, "status notifier watcher peer");
  if (ready !== "ready") throw new Error(`the status notifier watcher peer said ${ready}`);
  return {
    async registrations() {
      const { stdout } = await run(
        "gdbus",
        [
          "call",
          "--session",
          "--dest",
          "org.quillframe.test.StatusNotifierWatcher",
          "--object-path",
          "/org/quillframe/test",
          "--method",
          "org.quillframe.test.StatusNotifierWatcherControl.Registrations",
        ],
        { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: desktop.dbusAddress } },
      );
      // gdbus prints a GVariant tuple holding one string: ('[...]',)
      return JSON.parse(stdout.trim().replace(/^\('/, "").replace(/',\)$/, "")) as ItemRegistration[];
    },
    stop: () => stopProcess(peer),
  };
}
