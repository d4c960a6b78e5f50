import { execFile, spawn } from "node:child_process";
import { resolve } from "node:path";
import { promisify } from "node:util";
import type { Desktop } from "./desktop";
import { firstLine, stopProcess } from "./childProcess";
import { repoRoot } from "./paths";

const run = promisify(execFile);

export const settingsPortalPeerScript = resolve(repoRoot, "tests/peers/settings_portal_peer.py");

export interface SettingsPortalCall {
  sender: string;
  method: string;
  namespace: string;
  key: string;
}

/**
 * The desktop portal's Settings interface as served by the test peer
 * (tests/peers/settings_portal_peer.py) on the desktop's private bus. No real xdg-desktop-portal
 * runs here (it needs a compositor and a desktop backend); the peer speaks the same interface.
 * Values are GVariant text, as gdbus takes them: "<uint32 1>", "<'dark'>".
 */
export interface SettingsPortalPeer {
  /** Stores the value and emits SettingChanged from the portal's own connection. */
  set(namespace: string, key: string, value: string): Promise<void>;
  /** Sends SettingChanged from a connection that does not own the portal's name. */
  spoof(namespace: string, key: string, value: string): Promise<void>;
  /** Read and ReadOne answer with this D-Bus error from now on. */
  failReads(errorName: string): Promise<void>;
  calls(): Promise<SettingsPortalCall[]>;
  stop(): Promise<void>;
}

async function control(desktop: Desktop, method: string, args: string[]): Promise<string> {
  const { stdout } = await run(
    "gdbus",
    [
      "call",
      "--session",
      "--dest",
      "org.quillframe.test.SettingsPortal",
      "--object-path",
      "/org/quillframe/test",
      "--method",
      `org.quillframe.test.SettingsPortalControl.${method}`,
      ...args,
    ],
    { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: desktop.dbusAddress } },
  );
  return stdout;
}

/** Starts the peer as a portal of interface version 2 (with ReadOne) or 1 (Read only). */
export async function startSettingsPortalPeer(desktop: Desktop, version: 1 | 2 = 2): Promise<SettingsPortalPeer> {
  const args = [settingsPortalPeerScript, desktop.dbusAddress, ...(version === 1 ? ["--version", "1"] : [])];
  const peer = spawn("/usr/bin/python3", args, { stdio: ["ignore", "pipe", "inherit"] });
  const ready = await firstLine(peer.stdout, "the settings portal peer");
  if (ready !== "ready") throw new Error(`the settings portal peer said ${ready}`);
  return {
    async set(namespace, key, value) {
      await control(desktop, "Set", [namespace, key, value]);
    },
    async spoof(namespace, key, value) {
      await control(desktop, "Spoof", [namespace, key, value]);
    },
    async failReads(errorName) {
      await control(desktop, "FailReads", [errorName]);
    },
    async calls() {
      const reply = await control(desktop, "Calls", []);
      // gdbus prints a GVariant tuple holding one string: ('[...]',)
      return JSON.parse(reply.trim().replace(/^\('/, "").replace(/',\)$/, "")) as SettingsPortalCall[];
    },
    stop: () => stopProcess(peer),
  };
}
