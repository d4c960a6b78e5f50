import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, chmodSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Readable } from "node:stream";
import { firstLine, stopProcess } from "./childProcess";
import { startTestBus } from "./testBus";

/** A private X server and D-Bus session bus, so no test touches the developer's desktop. */
export interface Desktop {
  display: string;
  dbusAddress: string;
  root: string;
  stop(): Promise<void>;
}

export interface DesktopOptions {
  /** The X screen's size as WIDTHxHEIGHT; big enough for the largest window a test sets. */
  screen?: string;
  /**
   * Runs the server with -noreset, so a picture painted on the root window and monitors set with
   * `xrandr --setmonitor` stay when the client that made them disconnects.
   */
  noReset?: boolean;
}

export async function startDesktop(options: DesktopOptions = {}): Promise<Desktop> {
  const root = mkdtempSync(join(tmpdir(), "qf-e2e-"));
  const runtime = join(root, "dbus");
  mkdirSync(runtime, { recursive: true });
  chmodSync(runtime, 0o700);

  const resetFlags = options.noReset === true ? ["-noreset"] : [];
  const xvfb = spawn("Xvfb", ["-displayfd", "3", ...resetFlags, "-screen", "0", `${options.screen ?? "1280x800"}x24`, "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const displayNumber = await firstLine(xvfb.stdio[3] as Readable, "Xvfb");

  const bus = await startTestBus(runtime);

  return {
    display: `:${displayNumber}`,
    dbusAddress: bus.address,
    root,
    async stop() {
      await bus.stop();
      await stopProcess(xvfb);
      rmSync(root, { recursive: true, force: true });
    },
  };
}
