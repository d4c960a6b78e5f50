import { spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Readable } from "node:stream";
import { firstLine, stopProcess } from "./childProcess";

/**
 * A session bus configuration without service directories: nothing is started on demand, so the
 * only services on the bus are the ones a test starts itself, whatever the machine has installed.
 */
export function testBusConfig(socket: string): string {
  return `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=${socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;
}

/** A running test bus: its address and the daemon serving it. */
export interface TestBus {
  address: string;
  stop(): Promise<void>;
}

/** Starts dbus-daemon on a socket in `dir` with `testBusConfig`. */
export async function startTestBus(dir: string): Promise<TestBus> {
  mkdirSync(dir, { recursive: true });
  const config = join(dir, "bus.conf");
  writeFileSync(config, testBusConfig(join(dir, "bus")));
  const daemon: ChildProcess = spawn("dbus-daemon", [`--config-file=${config}`, "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const address = await firstLine(daemon.stdout as Readable, "dbus-daemon");
  return { address, stop: () => stopProcess(daemon) };
}
