// The desktop's light/dark preference reaches the page's prefers-color-scheme, live.
//
// No real xdg-desktop-portal runs here (it needs a compositor and a desktop backend): the portal
// is the test peer tests/peers/settings_portal_peer.py, which owns org.freedesktop.portal.Desktop
// on the private session bus and speaks org.freedesktop.portal.Settings as the portal does.
// GNOME's own setting is the real GSettings keyfile backend with the installed
// org.gnome.desktop.interface schema, changed with the real `gsettings` tool.
import { execFile } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { promisify } from "node:util";
import { startDesktop, type Desktop } from "./support/desktop";
import { launchApp, makeUserDirs, waitFor, type AppUnderTest, type UserDirs } from "./support/app";
import { repoRoot } from "./support/paths";
import { decodePng } from "./support/pngReader";
import { startSettingsPortalPeer, type SettingsPortalPeer } from "./support/settingsPortal";
import { screenshot } from "./support/x11";
import { scaled } from "./support/timeScale";

const run = promisify(execFile);
const screenshots = resolve(repoRoot, "test-output/screenshots");

const APPEARANCE = "org.freedesktop.appearance";
const COLOR_SCHEME = "color-scheme";
const PREFER_DARK = "<uint32 1>";
const PREFER_LIGHT = "<uint32 2>";
const NO_PREFERENCE = "<uint32 0>";

let desktop: Desktop;
const running: AppUnderTest[] = [];
let peer: SettingsPortalPeer | undefined;

beforeAll(async () => {
  desktop = await startDesktop();
  mkdirSync(screenshots, { recursive: true });
});

afterEach(async () => {
  while (running.length > 0) await running.pop()?.stop();
  await peer?.stop();
  peer = undefined;
});

afterAll(async () => {
  await desktop.stop();
});

async function launch(name: string, env: Record<string, string | undefined> = {}, dirs?: UserDirs): Promise<AppUnderTest> {
  const app = await launchApp(desktop, { name, env, dirs });
  running.push(app);
  await waitFor(async () => {
    const count = (await app.driver.executeScript("return document.getElementById('root').childElementCount")) as number;
    return count > 0 ? true : undefined;
  }, "the main view to render");
  return app;
}

async function prefersDark(app: AppUnderTest): Promise<boolean> {
  return (await app.driver.executeScript("return matchMedia('(prefers-color-scheme: dark)').matches")) as boolean;
}

async function waitForScheme(app: AppUnderTest, dark: boolean): Promise<void> {
  await waitFor(async () => ((await prefersDark(app)) === dark ? true : undefined), dark ? "a dark page" : "a light page", 10_000);
}

/**
 * Sets GNOME's scheme to light and waits for the page to follow. The keyfile backend rewrites its
 * whole file on every write, so the app's own `gsettings` child (its Print Screen bindings) writing
 * at the same moment can put the old value back; only then is the value written again. A page
 * that misses a change that stays in the file still fails here.
 */
async function setGnomeSchemeUntilPageFollows(app: AppUnderTest, dirs: UserDirs): Promise<void> {
  const keyfile = join(dirs.config, "glib-2.0", "settings", "keyfile");
  const setLight = () => run("gsettings", ["set", "org.gnome.desktop.interface", "color-scheme", "prefer-light"], { env: app.env });
  await setLight();
  await waitFor(
    async () => {
      if (!(await prefersDark(app))) return true;
      if (!readFileSync(keyfile, "utf8").includes("color-scheme='prefer-light'")) await setLight();
      return undefined;
    },
    "a light page",
    10_000,
  );
}

/** Records every change of the page's dark match and marks the document, to show it is never reloaded. */
async function recordChanges(app: AppUnderTest): Promise<void> {
  await app.driver.executeScript(`
    window.__schemeChanges = [];
    window.__sameDocument = true;
    matchMedia('(prefers-color-scheme: dark)').addEventListener('change', (e) => window.__schemeChanges.push(e.matches));`);
}

async function recordedChanges(app: AppUnderTest): Promise<{ changes: boolean[]; sameDocument: boolean }> {
  return (await app.driver.executeScript(
    "return { changes: window.__schemeChanges ?? null, sameDocument: window.__sameDocument === true }",
  )) as { changes: boolean[]; sameDocument: boolean };
}

/** The body's computed background as [r, g, b]. */
async function pageBackground(app: AppUnderTest): Promise<[number, number, number]> {
  const text = (await app.driver.executeScript("return getComputedStyle(document.body).backgroundColor")) as string;
  const [r = 0, g = 0, b = 0] = (text.match(/\d+/g) ?? []).map(Number);
  return [r, g, b];
}

/** The share of the screen's pixels showing `colour`, from a real screenshot saved at `path`. */
async function shareOnScreen(path: string, colour: [number, number, number]): Promise<number> {
  await screenshot(desktop.display, path);
  const image = decodePng(readFileSync(path));
  let matching = 0;
  for (let i = 0; i < image.width * image.height; i += 1) {
    const close = colour.every((value, c) => Math.abs((image.pixels[i * 4 + c] ?? 0) - value) <= 2);
    if (close) matching += 1;
  }
  return matching / (image.width * image.height);
}

/** Waits until the page's own background covers a good part of the screen, then keeps the screenshot. */
async function screenshotShowing(app: AppUnderTest, name: string): Promise<[number, number, number]> {
  const background = await pageBackground(app);
  const path = join(screenshots, name);
  await waitFor(async () => ((await shareOnScreen(path, background)) > 0.05 ? true : undefined), `${name} to show the page background`);
  return background;
}

function luminance([r, g, b]: [number, number, number]): number {
  return 0.299 * r + 0.587 * g + 0.114 * b;
}

/** Gives a user's GNOME setting through the keyfile backend (GNOME's own dconf needs a session). */
function gnomeColorScheme(dirs: UserDirs, value: string): Record<string, string> {
  const keyfile = join(dirs.config, "glib-2.0", "settings", "keyfile");
  mkdirSync(join(dirs.config, "glib-2.0", "settings"), { recursive: true });
  writeFileSync(keyfile, `[org/gnome/desktop/interface]\ncolor-scheme='${value}'\n`);
  return { GSETTINGS_BACKEND: "keyfile" };
}

describe("with the desktop portal (test peer)", () => {
  it("follows the portal's preference at start-up and every change after, without reloading the page", async () => {
    peer = await startSettingsPortalPeer(desktop);
    await peer.set(APPEARANCE, COLOR_SCHEME, PREFER_DARK);
    const app = await launch("portal-live");
    await waitForScheme(app, true);
    await recordChanges(app);
    const dark = await screenshotShowing(app, "main-window-dark.png");

    await peer.set(APPEARANCE, COLOR_SCHEME, PREFER_LIGHT);
    await waitForScheme(app, false);
    const light = await screenshotShowing(app, "main-window-light.png");
    expect(luminance(dark)).toBeLessThan(60);
    expect(luminance(light)).toBeGreaterThan(200);

    await peer.set(APPEARANCE, COLOR_SCHEME, PREFER_DARK);
    await waitForScheme(app, true);
    await peer.set(APPEARANCE, COLOR_SCHEME, NO_PREFERENCE);
    await waitForScheme(app, false);
    expect(await recordedChanges(app)).toEqual({ changes: [false, true, false], sameDocument: true });

    const calls = await peer.calls();
    expect(calls.map((call) => [call.method, call.namespace, call.key])).toEqual([["ReadOne", APPEARANCE, COLOR_SCHEME]]);
  });

  it("ignores a SettingChanged from a connection that does not own the portal's name", async () => {
    peer = await startSettingsPortalPeer(desktop);
    await peer.set(APPEARANCE, COLOR_SCHEME, PREFER_LIGHT);
    const app = await launch("portal-spoof");
    await waitForScheme(app, false);
    await recordChanges(app);

    // Addressed to the app and broadcast too. A signal that is taken turns the page dark within
    // milliseconds; the page is watched for a second instead of being read once.
    await peer.spoof(APPEARANCE, COLOR_SCHEME, PREFER_DARK);
    const watchedUntil = Date.now() + scaled(1_000);
    while (Date.now() < watchedUntil) expect(await prefersDark(app)).toBe(false);

    await peer.set(APPEARANCE, COLOR_SCHEME, PREFER_DARK);
    await waitForScheme(app, true);
    expect(await recordedChanges(app)).toEqual({ changes: [true], sameDocument: true });
  });

  it("reads a portal from before version 2 with Read when ReadOne is unknown", async () => {
    peer = await startSettingsPortalPeer(desktop, 1);
    await peer.set(APPEARANCE, COLOR_SCHEME, PREFER_DARK);
    const app = await launch("portal-v1");
    await waitForScheme(app, true);
    // The bus library itself answers ReadOne with UnknownMethod, so only Read reaches the peer.
    expect((await peer.calls()).map((call) => call.method)).toEqual(["Read"]);
    expect(app.stderr()).not.toContain("color scheme");
  });
});

describe("without an answer from the portal", () => {
  it("starts normally with no portal and no desktop preference, leaving GTK's light default", async () => {
    const app = await launch("no-portal");
    expect(await app.driver.getTitle()).toBe("Quillframe");
    expect(await prefersDark(app)).toBe(false);
    expect(app.stderr()).not.toContain("color scheme");
  });

  // `portal` is null for no portal on the bus at all.
  const fallbacks: Array<{ name: string; portal: ((p: SettingsPortalPeer) => Promise<void>) | null; report?: string }> = [
    { name: "no portal on the bus", portal: null },
    { name: "a portal without the setting", portal: () => Promise.resolve() },
    {
      name: "a portal answering with a string",
      portal: (p) => p.set(APPEARANCE, COLOR_SCHEME, "<'prefer-dark'>"),
      report: "quillframe: color scheme: the color-scheme setting is of type s, not u",
    },
    {
      name: "a portal answering with an error",
      portal: (p) => p.failReads("org.freedesktop.DBus.Error.AccessDenied"),
      report: "quillframe: color scheme: the portal's ReadOne failed:",
    },
  ];

  it.each(fallbacks)("follows GNOME's setting, live, with $name", async ({ name, portal, report }) => {
    if (portal !== null) {
      peer = await startSettingsPortalPeer(desktop);
      await portal(peer);
    }
    const label = `gnome-${name.replace(/\W+/g, "-")}`;
    const dirs = makeUserDirs(desktop, label);
    const app = await launch(label, gnomeColorScheme(dirs, "prefer-dark"), dirs);
    await waitForScheme(app, true);
    if (report !== undefined) expect(app.stderr()).toContain(report);

    await recordChanges(app);
    await setGnomeSchemeUntilPageFollows(app, dirs);
    // When the app's own gsettings writes put the old value back into the keyfile, the page
    // follows it there and back before the value is written again: it alternates, starting
    // and ending light, in the same document.
    const { changes, sameDocument } = await recordedChanges(app);
    expect(sameDocument).toBe(true);
    expect(changes.length % 2).toBe(1);
    expect(changes.every((dark, i) => dark === (i % 2 === 1))).toBe(true);
  });
});
