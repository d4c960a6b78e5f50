import type { CoreChannel } from "../services/coreChannel";

/** A monitor as the shell reports it: position and size in physical pixels. */
export interface ShellMonitor {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly scaleFactor: number;
}

function monitorFrom(raw: unknown): ShellMonitor | null {
  if (typeof raw !== "object" || raw === null) return null;
  const { x, y, width, height, scaleFactor } = raw as Record<string, unknown>;
  const numbers = [x, y, width, height];
  if (!numbers.every((value) => typeof value === "number" && Number.isFinite(value))) return null;
  const scale = typeof scaleFactor === "number" && Number.isFinite(scaleFactor) && scaleFactor > 0 ? scaleFactor : 1;
  return { x: x as number, y: y as number, width: width as number, height: height as number, scaleFactor: scale };
}

/** Every monitor of the display; a reply that is not a list of monitors is an error. */
export async function listShellMonitors(channel: CoreChannel): Promise<readonly ShellMonitor[]> {
  const reply = await channel.invoke("plugin:window|available_monitors");
  if (!Array.isArray(reply)) throw new Error("The shell did not list the monitors");
  return reply.map(monitorFrom).filter((monitor): monitor is ShellMonitor => monitor !== null);
}

/** The monitor the calling window is on, or null when the shell knows none. */
export async function currentShellMonitor(channel: CoreChannel): Promise<ShellMonitor | null> {
  return monitorFrom(await channel.invoke("plugin:window|current_monitor"));
}
