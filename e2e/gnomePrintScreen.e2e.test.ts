// The GNOME Print Screen takeover in the real app, against the real `gsettings` tool and GNOME's own
// key binding schemas on the keyfile backend. The app is told it runs in a GNOME Wayland session;
// it still draws on the private X server.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { makeUserDirs, waitFor, type UserDirs } from "./support/app";
import { desktopSession } from "./support/desktopSession";

const session = desktopSession();

const SHELL = "org.gnome.shell.keybindings";
const MEDIA_KEYS = "org.gnome.settings-daemon.plugins.media-keys";
const CAPTURE_PATH = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/quillframe-capture/";
const USER_BINDING = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";

const gnomeWayland = { GSETTINGS_BACKEND: "keyfile", XDG_SESSION_TYPE: "wayland", XDG_CURRENT_DESKTOP: "GNOME" };

function gsettings(dirs: UserDirs, ...args: string[]): string {
  const env = { PATH: process.env.PATH, GSETTINGS_BACKEND: "keyfile", XDG_CONFIG_HOME: dirs.config };
  return execFileSync("gsettings", args, { env, encoding: "utf8" }).trim();
}

function bindings(dirs: UserDirs): Record<string, string> {
  return {
    "show-screenshot-ui": gsettings(dirs, "get", SHELL, "show-screenshot-ui"),
    screenshot: gsettings(dirs, "get", SHELL, "screenshot"),
    "screenshot-window": gsettings(dirs, "get", SHELL, "screenshot-window"),
    "custom-keybindings": gsettings(dirs, "get", MEDIA_KEYS, "custom-keybindings"),
  };
}

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

describe("Print Screen takeover on GNOME", () => {
  it("gives the bindings back at the next start after a kill -9, before the new run claims them, and at a normal exit", async () => {
    const dirs = makeUserDirs(session.desktop, "gnome-kill");
    gsettings(dirs, "set", SHELL, "show-screenshot-ui", "['<Super>Print']");
    gsettings(dirs, "set", SHELL, "screenshot", "['<Shift>Print', '<Super>s']");
    gsettings(dirs, "set", MEDIA_KEYS, "custom-keybindings", `['${USER_BINDING}']`);
    const before = bindings(dirs);
    const backup = join(dirs.data, "org.quillframe.Quillframe", "gnome-print-backup.json");

    // The page asks for the claim once it has booted; asking here as well does not wait for that.
    const claim = { enabled: true, customBinding: "<Primary><Shift>4" };
    const first = await session.launch({ name: "gnome-kill", env: gnomeWayland, dirs });
    expect(await first.invoke("set_linux_print_override", claim)).toEqual({ ok: true, value: null });
    expect(bindings(dirs)).toMatchObject({ "show-screenshot-ui": "@as []", screenshot: "@as []", "screenshot-window": "@as []" });
    expect(gsettings(dirs, "get", MEDIA_KEYS, "custom-keybindings")).toContain(CAPTURE_PATH);

    const pid = await first.pid();
    process.kill(pid, "SIGKILL");
    await waitFor(() => (alive(pid) ? undefined : true), "the killed app to disappear");
    await first.stop();
    expect(existsSync(backup)).toBe(true);
    expect(bindings(dirs)["show-screenshot-ui"]).toBe("@as []");

    const firstRunLog = first.stderr().length;
    const next = await session.launch({ name: "gnome-kill", env: gnomeWayland, dirs });
    expect(await next.invoke("set_linux_print_override", claim)).toEqual({ ok: true, value: null });
    const log = next.stderr().slice(firstRunLog);
    const restored = log.indexOf("quillframe: restoring orphaned GNOME Print Screen bindings");
    const released = log.indexOf("quillframe: show-screenshot-ui after release = ['<Super>Print']");
    const claimed = log.indexOf("quillframe: show-screenshot-ui after claim = @as []");
    expect(restored).toBeGreaterThanOrEqual(0);
    expect(released).toBeGreaterThan(restored);
    expect(claimed).toBeGreaterThan(released);
    // The new run's claim recorded the user's own bindings: they were back before it began.
    const shellBindings = (JSON.parse(readFileSync(backup, "utf8")) as { shellBindings: Array<{ key: string; value: string }> }).shellBindings;
    expect(Object.fromEntries(shellBindings.map(({ key, value }) => [key, value]))).toEqual({
      "show-screenshot-ui": before["show-screenshot-ui"],
      screenshot: before.screenshot,
      "screenshot-window": before["screenshot-window"],
    });

    await next.send("quit_app");
    expect(await next.waitForExit(60_000)).toBe(0);
    expect(bindings(dirs)).toEqual(before);
    expect(existsSync(backup)).toBe(false);
  }, 180_000);
});
