import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { startPortalPeer } from "./support/capture-desktop";
import { desktopSession } from "./support/desktopSession";
import { startSettingsPortalPeer } from "./support/settingsPortal";

// The buses the tests run on: whatever services the machine has installed (xdg-desktop-portal,
// gnome-keyring, dconf), none of them may appear on a test bus unless a test starts it.

const run = promisify(execFile);
const session = desktopSession();

async function busCall(method: string, ...args: string[]): Promise<{ ok: boolean; text: string }> {
  try {
    const { stdout } = await run(
      "gdbus",
      ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method", method, ...args],
      { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: session.desktop.dbusAddress } },
    );
    return { ok: true, text: stdout.trim() };
  } catch (error) {
    return { ok: false, text: String((error as { stderr?: string }).stderr ?? error) };
  }
}

describe("a test desktop's session bus", () => {
  it("starts no service on demand: only the bus itself can be activated, and a portal call finds nobody", async () => {
    expect(await busCall("org.freedesktop.DBus.ListActivatableNames")).toEqual({ ok: true, text: "(['org.freedesktop.DBus'],)" });
    const started = await busCall("org.freedesktop.DBus.StartServiceByName", "org.freedesktop.portal.Desktop", "0");
    expect(started.ok).toBe(false);
    expect(started.text).toContain("org.freedesktop.DBus.Error.ServiceUnknown");
    expect(await busCall("org.freedesktop.DBus.NameHasOwner", "org.freedesktop.portal.Desktop")).toEqual({ ok: true, text: "(false,)" });
  });

  it("a peer whose name is already owned fails loudly instead of saying it is ready", async () => {
    const owner = await startPortalPeer(session.desktop);
    try {
      await expect(startPortalPeer(session.desktop)).rejects.toThrow(/cannot own org\.freedesktop\.portal\.Desktop.*exists/);
      await expect(startSettingsPortalPeer(session.desktop)).rejects.toThrow(/cannot own org\.freedesktop\.portal\.Desktop.*exists/);
    } finally {
      await owner.stop();
    }
  });
});
