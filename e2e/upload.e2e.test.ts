// Uploads from the editor's Upload menu end to end: the real app sends its HTTP requests for the
// image hosts through the core's client, which automated runs point at local peers
// (QUILLFRAME_TEST_HTTP_PEERS). The peers here stand in for catbox.moe: one answers as the host
// does (the link as plain text), one takes the request and never answers. The link is read from
// the X clipboard with xclip, the uploaded image is decoded by ImageMagick. The custom server
// target uploads to a real sshd (password, key, key with passphrase, ssh-agent) and a real vsftpd
// (FTP and FTPS) on loopback (see support/sshPeer.ts, support/ftpPeer.ts); the S3 target to
// s3rver behind the signature-checking proxy of tests/peers/s3_peer.mjs.
import { execFile, execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createServer as createTcpServer, type Socket } from "node:net";
import type { AddressInfo } from "node:net";
import { join } from "node:path";
import { promisify } from "node:util";
import { By, Key, type WebDriver } from "selenium-webdriver";
import { waitFor, type AppUnderTest } from "./support/app";
import { CATBOX_HOST, startCatboxPeer } from "./support/catboxPeer";
import { readClipboard } from "./support/clipboard";
import { desktopSession } from "./support/desktopSession";
import { statusText, waitForShownImage } from "./support/editorPage";
import { reloadPage, waitForPageReadiness } from "./support/pageReadiness";
import { repoRoot, testOutput } from "./support/paths";
import { firstLine, stopProcess } from "./support/childProcess";
import { startFtpPeer } from "./support/ftpPeer";
import { canRunSshPeer, startSshAgent, startSshPeer, type SshPeer } from "./support/sshPeer";
import { encodeRgbaPng } from "./support/pngWriter";

const run = promisify(execFile);
const session = desktopSession();

const UPLOADED_LINK = "https://files.catbox.moe/q7x2ab.png";

const image = { width: 48, height: 30 };

/** Opaque pixels that differ at every position, so a shifted or mixed-up copy shows. */
function patternPixels(width: number, height: number): Uint8Array {
  const rgba = new Uint8Array(width * height * 4);
  for (let index = 0; index < width * height; index += 1) {
    rgba.set([(index * 7) & 0xff, (index * 13 + 40) & 0xff, (index >> 2) & 0xff, 255], index * 4);
  }
  return rgba;
}

const imagePixels = Buffer.from(patternPixels(image.width, image.height));
const imagePng = encodeRgbaPng(image.width, image.height, imagePixels);

/** A server that reads what it is sent and never answers; it notes when the client hangs up. */
async function silentPeer() {
  const state = { requestBytes: 0, connections: 0, clientClosed: false };
  const sockets = new Set<Socket>();
  const server = createTcpServer((socket) => {
    state.connections += 1;
    sockets.add(socket);
    socket.on("data", (chunk: Buffer) => (state.requestBytes += chunk.length));
    socket.on("close", () => {
      state.clientClosed = true;
      sockets.delete(socket);
    });
    socket.on("error", () => undefined);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return {
    state,
    origin,
    close: () => {
      for (const socket of sockets) socket.destroy();
      return new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}

interface LaunchSetup {
  /** Where the image host's requests go. */
  readonly origin?: string;
  readonly env?: Record<string, string>;
  /** A settings record stored before the page boots. */
  readonly settings?: Record<string, unknown>;
}

/** Launches the app as `setup` says and loads the test image. */
async function launchWithImage(name: string, setup: LaunchSetup): Promise<AppUnderTest> {
  const peers = setup.origin === undefined ? {} : { QUILLFRAME_TEST_HTTP_PEERS: JSON.stringify({ [CATBOX_HOST]: setup.origin }) };
  const app = await session.launch({ name, env: { ...peers, ...setup.env } });
  await waitForPageReadiness(app.driver, "ready");
  if (setup.settings !== undefined) {
    // The settings are read when the page boots: store them, then load the page again.
    await app.driver.executeScript(`localStorage.setItem("quillframe.settings", JSON.stringify(arguments[0]))`, setup.settings);
    await reloadPage(app.driver);
  }
  // Wide enough for the side panel that shows the frame's padding.
  await app.driver.manage().window().setRect({ x: 0, y: 0, width: 1280, height: 800 });
  const emitted = await app.invoke("plugin:event|emit", {
    event: "capture-finished",
    payload: { dataUrl: `data:image/png;base64,${imagePng.toString("base64")}` },
  });
  if (!emitted.ok) throw new Error(`emit failed: ${emitted.error}`);
  await waitForShownImage(app.driver);
  return app;
}

async function waitForStatus(driver: WebDriver, expected: string | RegExp, limitMs?: number): Promise<string> {
  let last: string | null = null;
  try {
    return await waitFor(
      async () => {
        last = await statusText(driver);
        if (last === null) return undefined;
        return (typeof expected === "string" ? last === expected : expected.test(last)) ? last : undefined;
      },
      `the status ${String(expected)}`,
      limitMs,
    );
  } catch (error) {
    throw new Error(`${String(error)}; the status shows ${JSON.stringify(last)}`);
  }
}

const menuTrigger = (driver: WebDriver, label: string) =>
  driver.findElement(By.xpath(`//div[contains(@class,'qf-action-menu')]/button[@aria-label='${label}']`));

/** Opens the action bar's Upload menu and picks `destination`. */
async function uploadTo(driver: WebDriver, destination: string): Promise<void> {
  await menuTrigger(driver, "Upload").click();
  const item = await waitFor(async () => {
    const found = await driver.findElements(By.xpath(`//div[@role='menu']/button[@role='menuitem'][normalize-space()='${destination}']`));
    return found[0];
  }, `the Upload menu's ${destination} entry`);
  await item.click();
}

const actionButton = (driver: WebDriver, label: string) =>
  driver.findElement(By.xpath(`//div[contains(@class,'qf-action-bar')]/button[normalize-space()='${label}']`));

/** A number field of the Frame panel, as it shows it. */
async function frameField(driver: WebDriver, label: "Padding" | "Border radius"): Promise<number> {
  const shown = await driver.findElement(By.xpath(`//div[@class='qf-range-field'][.//label[normalize-space()='${label}']]//output`)).getText();
  return Number.parseInt(shown, 10);
}

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const PNG_END = Buffer.from([0, 0, 0, 0, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82]);

/**
 * Width, height and RGBA pixels of PNG bytes, decoded by ImageMagick (independent of the app),
 * after checking that the bytes are one whole PNG: its signature first, its end chunk last.
 */
async function decodePng(bytes: Buffer, name: string): Promise<{ width: number; height: number; rgba: Buffer }> {
  expect(bytes.subarray(0, PNG_SIGNATURE.length)).toEqual(PNG_SIGNATURE);
  expect(bytes.subarray(bytes.length - PNG_END.length)).toEqual(PNG_END);
  const file = join(testOutput, name);
  writeFileSync(file, bytes);
  const { stdout: size } = await run("identify", ["-format", "%w %h", file]);
  const [width, height] = size.split(" ").map(Number);
  const { stdout } = await run("convert", [file, "-depth", "8", "rgba:-"], { encoding: "buffer", maxBuffer: 64 << 20 });
  return { width: width ?? 0, height: height ?? 0, rgba: stdout };
}

interface Frame {
  readonly padding: number;
  readonly radius: number;
}

async function shownFrame(driver: WebDriver): Promise<Frame> {
  return { padding: await frameField(driver, "Padding"), radius: await frameField(driver, "Border radius") };
}

/**
 * The positions of the loaded image whose pixels differ in `decoded`, where the image lies inside
 * the frame's padding. The rounded corners' squares are left out: the rounding blends them.
 */
function differingPixels(decoded: { width: number; height: number; rgba: Buffer }, frame: Frame): string[] {
  expect([decoded.width, decoded.height]).toEqual([image.width + 2 * frame.padding, image.height + 2 * frame.padding]);
  const inCorner = (x: number, y: number) =>
    Math.min(x, image.width - 1 - x) < frame.radius && Math.min(y, image.height - 1 - y) < frame.radius;
  const differing: string[] = [];
  for (let y = 0; y < image.height; y += 1) {
    for (let x = 0; x < image.width; x += 1) {
      if (inCorner(x, y)) continue;
      const at = ((y + frame.padding) * decoded.width + x + frame.padding) * 4;
      const from = (y * image.width + x) * 4;
      if (!decoded.rgba.subarray(at, at + 4).equals(imagePixels.subarray(from, from + 4))) differing.push(`${x},${y}`);
    }
  }
  return differing;
}

describe("uploads from the Upload menu", () => {
  it("catbox: the form's file part is the flattened PNG, and the returned link is on the X clipboard and in the status", async () => {
    const peer = await startCatboxPeer(UPLOADED_LINK);
    try {
      const app = await launchWithImage("upload-catbox", { origin: peer.origin });
      const frame = await shownFrame(app.driver);
      await uploadTo(app.driver, "Catbox");
      await waitForStatus(app.driver, `Link copied: ${UPLOADED_LINK}`, 30_000);

      const clipboard = await readClipboard(session.desktop.display, "UTF8_STRING");
      expect(clipboard.status).toBe(0);
      expect(clipboard.stdout.toString("utf8")).toBe(UPLOADED_LINK);

      expect(peer.received).toHaveLength(1);
      const [sent] = peer.received;
      expect(sent?.path).toBe("/user/api.php");
      expect(sent?.headers["user-agent"]).toMatch(/^Quillframe\//);
      expect(sent?.headers["content-type"]).toMatch(/^multipart\/form-data; ?boundary=/);
      // Node's own multipart parser reads the form back.
      const form = await new Response(Uint8Array.from(sent?.body ?? []), { headers: { "content-type": String(sent?.headers["content-type"]) } }).formData();
      expect([...form.keys()]).toEqual(["reqtype", "fileToUpload"]);
      expect(form.get("reqtype")).toBe("fileupload");
      const file = form.get("fileToUpload");
      expect(file).toBeInstanceOf(Blob);
      const part = file as File;
      expect(part.type).toBe("image/png");
      expect(part.name).toMatch(/\.png$/);

      const uploaded = await decodePng(Buffer.from(await part.arrayBuffer()), "upload-catbox.png");
      // The loaded image, unscaled, inside the frame's padding on every side.
      expect(differingPixels(uploaded, frame)).toEqual([]);
    } finally {
      await peer.close();
    }
  });

  it("a host that never answers: the upload fails with the time limit's error and the Upload menu comes back", async () => {
    const limitMs = 4000;
    const peer = await silentPeer();
    try {
      const app = await launchWithImage("upload-time-limit", { origin: peer.origin, env: { QUILLFRAME_TEST_HTTP_TIME_LIMIT_MS: String(limitMs) } });
      const startedAt = Date.now();
      await uploadTo(app.driver, "Catbox");
      await waitForStatus(app.driver, `The request to ${CATBOX_HOST} timed out after ${limitMs / 1000}s`, 30_000);
      expect(Date.now() - startedAt).toBeGreaterThanOrEqual(limitMs);
      // The request reached the host, and the app hung up on it.
      expect(peer.state.requestBytes).toBeGreaterThan(0);
      await waitFor(() => (peer.state.clientClosed ? true : undefined), "the app to close the connection");
      expect(await menuTrigger(app.driver, "Upload").isEnabled()).toBe(true);
    } finally {
      await peer.close();
    }
  });

  it("while an upload hangs the window answers commands and clicks; Cancel upload ends it with the cancelled message", async () => {
    const peer = await silentPeer();
    try {
      const app = await launchWithImage("upload-cancel", { origin: peer.origin, env: { QUILLFRAME_TEST_HTTP_TIME_LIMIT_MS: "600000" } });
      const driver = app.driver;
      await uploadTo(driver, "Catbox");
      await waitForStatus(driver, "Uploading…");
      await waitFor(() => (peer.state.requestBytes > 0 ? true : undefined), "the request to reach the silent host");

      // A core command and a menu of the action bar answer meanwhile.
      expect(await app.invoke("plugin:window|is_visible", { label: "main" })).toEqual({ ok: true, value: true });
      await menuTrigger(driver, "More actions").click();
      const items = await waitFor(async () => {
        const found = await driver.findElements(By.xpath("//div[@role='menu'][@aria-label='More actions']/button"));
        return found.length > 0 ? found : undefined;
      }, "the More menu");
      expect(items.length).toBeGreaterThan(0);
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      expect(await statusText(driver)).toBe("Uploading…");
      expect(peer.state.clientClosed).toBe(false);

      await actionButton(driver, "Cancel upload").click();
      await waitForStatus(driver, "Upload cancelled");
      // The core dropped the request too.
      await waitFor(() => (peer.state.clientClosed ? true : undefined), "the app to close the connection");
      expect(await menuTrigger(driver, "Upload").isEnabled()).toBe(true);
    } finally {
      await peer.close();
    }
  });

  // sshd admits a throwaway system user only when the test runs as root (CI does).
  it.skipIf(!canRunSshPeer())("custom SFTP (skipped unless run as root: sshd needs a throwaway system user): the server stores the flattened PNG and the public link is on the X clipboard", async () => {
    const peer = await startSshPeer(testOutput);
    try {
      const shots = join(peer.home, "pub", "shots");
      const publicBase = "https://img.example.test/shots/";
      const app = await launchWithImage("upload-sftp", {
        settings: {
          customSftp: {
            enabled: true,
            label: "Loopback SFTP",
            protocol: "sftp",
            host: "127.0.0.1",
            port: peer.port,
            username: peer.user,
            authMethod: "privateKey",
            privateKeyPath: peer.clientKey,
            remotePath: `${shots}/`,
            publicBaseUrl: publicBase,
          },
        },
      });
      const frame = await shownFrame(app.driver);
      await uploadTo(app.driver, "Loopback SFTP");
      const status = await waitForStatus(app.driver, /^Link copied: /, 30_000);
      const link = status.slice("Link copied: ".length);
      expect(link.startsWith(publicBase)).toBe(true);
      const name = link.slice(publicBase.length);
      expect(name).toMatch(/^[^/]+\.png$/);

      const clipboard = await readClipboard(session.desktop.display, "UTF8_STRING");
      expect(clipboard.stdout.toString("utf8")).toBe(link);

      const stored = join(shots, name);
      expect(existsSync(stored)).toBe(true);
      const uploaded = await decodePng(readFileSync(stored), "upload-sftp.png");
      expect(differingPixels(uploaded, frame)).toEqual([]);
    } finally {
      await peer.stop();
    }
  });

  /**
   * Uploads through the custom target named `label` of the launched app and checks what the user
   * gets: the public link in the status and on the X clipboard, and, read back from the server
   * by `stored`, the flattened PNG with the loaded image's pixels.
   */
  async function uploadAndCheck(app: AppUnderTest, label: string, publicBase: string, stored: (name: string) => Promise<Buffer> | Buffer) {
    const frame = await shownFrame(app.driver);
    await uploadTo(app.driver, label);
    const status = await waitForStatus(app.driver, /^Link copied: /, 30_000);
    const link = status.slice("Link copied: ".length);
    expect(link.startsWith(publicBase)).toBe(true);
    const name = link.slice(publicBase.length);
    expect(name).toMatch(/^[^/]+\.png$/);
    const clipboard = await readClipboard(session.desktop.display, "UTF8_STRING");
    expect(clipboard.stdout.toString("utf8")).toBe(link);
    const uploaded = await decodePng(await stored(name), `upload-${label.replace(/\W+/g, "-")}.png`);
    expect(differingPixels(uploaded, frame)).toEqual([]);
  }

  const SFTP_SIGN_INS: readonly (readonly [string, (peer: SshPeer) => Record<string, string>])[] = [
    ["password", (peer) => ({ authMethod: "password", password: peer.password })],
    ["a key with a passphrase", (peer) => ({ authMethod: "privateKey", privateKeyPath: peer.passphraseKey, privateKeyPassphrase: peer.passphrase })],
    ["the ssh-agent", () => ({ authMethod: "sshAgent" })],
  ];

  it.skipIf(!canRunSshPeer()).each(SFTP_SIGN_INS)("custom SFTP signed in with %s (root only, as above): the server stores the flattened PNG", async (how, signIn) => {
    const peer = await startSshPeer(testOutput);
    // The agent holds the key without a passphrase; the app's settings name no key at all.
    const agent = how === "the ssh-agent" ? await startSshAgent(mkdtempSync(join(testOutput, "agent-")), peer.clientKey) : undefined;
    try {
      const shots = join(peer.home, "pub", how.replace(/\W+/g, "-"));
      const publicBase = "https://img.example.test/s/";
      const app = await launchWithImage(`upload-sftp-${how.replace(/\W+/g, "-")}`, {
        env: agent === undefined ? {} : { SSH_AUTH_SOCK: agent.socket },
        settings: {
          customSftp: {
            enabled: true,
            label: "Loopback SFTP",
            protocol: "sftp",
            host: "127.0.0.1",
            port: peer.port,
            username: peer.user,
            remotePath: shots,
            publicBaseUrl: publicBase,
            ...signIn(peer),
          },
        },
      });
      await uploadAndCheck(app, "Loopback SFTP", publicBase, (name) => readFileSync(join(shots, name)));
    } finally {
      await agent?.stop();
      await peer.stop();
    }
  });

  it.skipIf(!canRunSshPeer()).each(["ftp", "ftps"])("custom %s to vsftpd (root only: a throwaway system user): the directory is made on the way and holds the flattened PNG", async (protocol) => {
    const peer = await startFtpPeer(testOutput);
    try {
      const publicBase = `https://files.example.test/${protocol}/`;
      const app = await launchWithImage(`upload-${protocol}`, {
        // FTPS checks the server's certificate against the test CA only; plain FTP has none.
        env: { QUILLFRAME_TEST_CA_FILE: peer.caFile },
        settings: {
          customSftp: {
            enabled: true,
            label: `Loopback ${protocol.toUpperCase()}`,
            protocol,
            host: "127.0.0.1",
            port: peer.port,
            username: peer.user,
            authMethod: "password",
            password: peer.password,
            remotePath: `/pub/${protocol}/`,
            publicBaseUrl: publicBase,
          },
        },
      });
      await uploadAndCheck(app, `Loopback ${protocol.toUpperCase()}`, publicBase, (name) => readFileSync(join(peer.jail, "pub", protocol, name)));
    } finally {
      await peer.stop();
    }
  });

  it("custom S3 to a signature-checking peer: the signed PUT is stored under the key prefix and the public link is on the clipboard", async () => {
    const dir = mkdtempSync(join(testOutput, "s3-"));
    execFileSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "tls.key", "-out", "tls.pem", "-days", "2", "-subj", "/CN=s3"], { cwd: dir, stdio: "ignore" });
    const peer = spawn("node", [join(repoRoot, "tests/peers/s3_peer.mjs"), join(dir, "data"), join(dir, "tls.pem"), join(dir, "tls.key")], { stdio: ["ignore", "pipe", "inherit"] });
    try {
      const ports = JSON.parse(await firstLine(peer.stdout, "the S3 peer")) as { http: number; s3rver: number };
      const publicBase = "https://cdn.example.test/e2e/";
      const app = await launchWithImage("upload-s3", {
        settings: {
          customS3: {
            enabled: true,
            label: "Loopback S3",
            bucket: "shots",
            region: "eu-central-1",
            authMethod: "accessKey",
            accessKeyId: "AKIDQUILLFRAMETEST",
            secretAccessKey: "quillframe/test+secret",
            keyPrefix: "e2e",
            publicBaseUrl: "https://cdn.example.test/",
            endpoint: `http://127.0.0.1:${ports.http}/`,
          },
        },
      });
      // s3rver itself, path-style and unsigned, gives the stored object back.
      await uploadAndCheck(app, "Loopback S3", publicBase, async (name) => {
        const reply = await fetch(`http://127.0.0.1:${ports.s3rver}/shots/e2e/${encodeURIComponent(name)}`);
        expect(reply.status).toBe(200);
        return Buffer.from(await reply.arrayBuffer());
      });
    } finally {
      await stopProcess(peer);
    }
  });
});
