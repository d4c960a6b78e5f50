import { execFile, spawn, type ChildProcess } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import type { Readable } from "node:stream";
import { promisify } from "node:util";
import { firstLine, stopProcess } from "./childProcess";
import { startDesktop, type Desktop } from "./desktop";
import type { RgbaImage } from "./rgbaImage";
import { buildDir, repoRoot } from "./paths";

const run = promisify(execFile);

export const paintRootTool = resolve(buildDir, "tests/core/x11-paint-root");
export const portalPeerScript = resolve(repoRoot, "tests/peers/portal_peer.py");

/** A private X server of a chosen size that keeps the root picture and monitors (see `noReset`), and a private session bus. */
export function startCaptureDesktop(width: number, height: number): Promise<Desktop> {
  return startDesktop({ screen: `${width}x${height}`, noReset: true });
}

/** Makes `image` the root window's background. */
export async function paintRoot(desktop: Desktop, image: RgbaImage): Promise<void> {
  const file = join(desktop.root, "root.rgba");
  writeFileSync(file, image.pixels);
  await run(paintRootTool, [String(image.width), String(image.height), file], { env: { ...process.env, DISPLAY: desktop.display } });
}

/** Runs xrandr against the desktop's X server. */
export async function xrandr(desktop: Desktop, args: string[]): Promise<string> {
  const { stdout } = await run("xrandr", args, { env: { ...process.env, DISPLAY: desktop.display } });
  return stdout;
}

/**
 * The screenshot portal test peer (tests/peers/portal_peer.py) on the desktop's bus. It stands in
 * for xdg-desktop-portal, which cannot run here (it needs a compositor and a desktop backend), and
 * speaks the same org.freedesktop.portal.Screenshot interface.
 */
export interface PortalPeer {
  setAnswer(mode: "success" | "cancel" | "fail" | "error" | "silent", uri?: string, delayMs?: number): Promise<void>;
  requests(): Promise<Array<{ options: Record<string, unknown>; closed: boolean }>>;
  stop(): Promise<void>;
}

async function control(desktop: Desktop, method: string, args: string[]): Promise<string> {
  const { stdout } = await run(
    "gdbus",
    ["call", "--session", "--dest", "org.quillframe.test.Portal", "--object-path", "/org/quillframe/test", "--method", `org.quillframe.test.PortalControl.${method}`, ...args],
    { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: desktop.dbusAddress } },
  );
  return stdout;
}

export async function startPortalPeer(desktop: Desktop): Promise<PortalPeer> {
  const peer: ChildProcess = spawn("/usr/bin/python3", [portalPeerScript, desktop.dbusAddress], { stdio: ["ignore", "pipe", "inherit"] });
  const ready = await firstLine(peer.stdout as Readable, "portal peer");
  if (ready !== "ready") throw new Error(`portal peer said ${ready}`);
  return {
    async setAnswer(mode, uri = "", delayMs = 0) {
      await control(desktop, "SetAnswer", [mode, uri, String(delayMs)]);
    },
    async requests() {
      const reply = await control(desktop, "Requests", []);
      // gdbus prints a GVariant tuple holding one string: ('[...]',)
      const text = reply.trim().replace(/^\('/, "").replace(/',\)$/, "");
      return JSON.parse(text) as Array<{ options: Record<string, unknown>; closed: boolean }>;
    },
    stop: () => stopProcess(peer),
  };
}
