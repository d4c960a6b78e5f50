import { createServer, type IncomingHttpHeaders } from "node:http";
import type { AddressInfo } from "node:net";
import { By } from "selenium-webdriver";
import { waitFor, type AppUnderTest, type UserDirs } from "./support/app";
import { desktopSession } from "./support/desktopSession";
import { requestWindowClose } from "./support/x11";

// The crash window is the app's own "crash-report" window; WebDriver lists its page among the
// window handles. The crash service is a local HTTP peer: the app's HTTP client sends requests
// for the configured service host there (QUILLFRAME_TEST_HTTP_PEERS).

const session = desktopSession();
const launch = (name: string, dirs?: UserDirs, env?: Record<string, string>) => session.launch({ name, dirs, env });

interface ReceivedReport {
  path: string;
  headers: IncomingHttpHeaders;
  body: string;
}

/** A crash service on loopback answering each report with `answer`'s status and JSON. */
async function crashServicePeer(answer: () => [number, unknown]) {
  const received: ReceivedReport[] = [];
  const server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk: Buffer) => (body += chunk.toString("utf8")));
    request.on("end", () => {
      received.push({ path: request.url ?? "", headers: request.headers, body });
      const [status, json] = answer();
      response.writeHead(status, { "Content-Type": "application/json" }).end(JSON.stringify(json));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return { received, origin, close: () => new Promise<void>((resolve) => server.close(() => resolve())) };
}

const PENDING_KEY = "quillframe.pendingCrash.v2";
const LEGACY_KEY = "quillframe.pendingCrash.v1";

/** The crash window's page, switched to. */
async function enterCrashPage(app: AppUnderTest): Promise<void> {
  const main = await app.driver.getWindowHandle();
  const handle = await waitFor(async () => {
    for (const candidate of await app.driver.getAllWindowHandles()) {
      if (candidate === main) continue;
      try {
        await app.driver.switchTo().window(candidate);
        if ((await app.driver.executeScript("return document.querySelector('.crashReportCard') !== null")) === true) return candidate;
      } catch {
        // a page that went away between listing and switching
      }
    }
    await app.driver.switchTo().window(main);
    return undefined;
  }, "the crash window's page", 30_000);
  await app.driver.switchTo().window(handle);
}

const reportText = (app: AppUnderTest) => app.driver.findElement(By.css(".crashReportStack")).getText();
const stored = (app: AppUnderTest, key: string) => app.driver.executeScript(`return localStorage.getItem(arguments[0])`, key) as Promise<string | null>;

describe("crash reporting", () => {
  it("an error thrown in the main view opens the crash window with a scrubbed report; Close ends the program and clears it", async () => {
    const app = await launch("crash-thrown");
    // Planted values that must never reach a report: a stored secret-looking setting and a password.
    await app.driver.executeScript(
      `localStorage.setItem("quillframe.e2e.planted", "s3cretPlantedValue");
       setTimeout(() => { throw new Error("layer failed in /home/alice/project/file password=hunter2planted"); }, 0);`,
    );
    await enterCrashPage(app);
    const text = await reportText(app);
    expect(text).toContain("Error: layer failed in /home/<user>/project/file password=<redacted>");
    expect(text).toContain("Source: error");
    expect(text).toContain("--- Context ---");
    expect(text).toMatch(/crash\.recorded error/);
    for (const planted of ["alice", "hunter2planted", "s3cretPlantedValue", "data:image"]) expect(text).not.toContain(planted);
    expect(await app.invoke("plugin:window|is_visible", { label: "main" })).toEqual({ ok: true, value: false });
    expect(await app.driver.findElement(By.css(".crashReportTitle")).getText()).toBe("Quillframe encountered a problem");

    // The program may end before WebDriver hears back from the click.
    await app.driver.findElement(By.css(".crashReportClose")).click().catch(() => undefined);
    expect(await app.waitForExit()).toBe(0);
    await app.stop();

    const next = await launch("crash-thrown", app.dirs);
    expect(await stored(next, PENDING_KEY)).toBeNull();
    expect(await next.invoke("plugin:window|exists", { label: "crash-report" })).toEqual({ ok: true, value: false });
  });

  it("a report left pending (a v1 record) opens the crash window at the next start; Send keeps it on ok false and ends the program once sent", async () => {
    let answer: [number, unknown] = [200, { ok: false, error: "quota exceeded" }];
    const peer = await crashServicePeer(() => answer);
    try {
      const first = await launch("crash-pending");
      const serviceUrl = new URL(String((await first.invoke("get_crash_service_url")).value));
      const record = { reportId: "local-1-ab", errorMessage: "left from an earlier run", source: "manual", occurredAt: "2026-01-02T03:04:05.000Z" };
      await first.driver.executeScript(`localStorage.setItem(arguments[0], arguments[1])`, LEGACY_KEY, JSON.stringify(record));
      await first.send("quit_app");
      expect(await first.waitForExit()).toBe(0);
      await first.stop();

      const peers = { QUILLFRAME_TEST_HTTP_PEERS: JSON.stringify({ [serviceUrl.hostname]: peer.origin }) };
      const app = await launch("crash-pending", first.dirs, peers);
      await enterCrashPage(app);
      expect(await reportText(app)).toBe("left from an earlier run\nSource: manual");

      await app.driver.findElement(By.css(".crashReportSend")).click();
      const error = await waitFor(async () => {
        const shown = await app.driver.findElements(By.css(".crashReportError"));
        return shown.length > 0 ? shown[0]?.getText() : undefined;
      }, "the send error");
      expect(error).toBe("quota exceeded");
      expect(app.exitStatus()).toBeUndefined();
      expect(JSON.parse((await stored(app, LEGACY_KEY)) ?? "null")).toEqual(record);

      answer = [200, { ok: true, data: { id: "srv-1" } }];
      await app.driver.findElement(By.css(".crashReportSend")).click().catch(() => undefined);
      expect(await app.waitForExit()).toBe(0);
      const sent = peer.received.at(-1);
      expect(peer.received).toHaveLength(2);
      expect(sent?.path).toBe(`${serviceUrl.pathname.replace(/\/$/, "")}/crash-reports`);
      expect(sent?.headers["content-type"]).toBe("application/json");
      expect(sent?.headers["user-agent"]).toMatch(/^Quillframe\//);
      const body = JSON.parse(sent?.body ?? "{}") as Record<string, unknown>;
      expect(Object.keys(body)).toEqual([
        "report_id", "app_version", "os", "arch", "webview", "monitor_count", "primary_resolution", "error_message", "stack", "occurred_at",
      ]);
      expect(body).toMatchObject({ report_id: "local-1-ab", os: "linux", error_message: "left from an earlier run", occurred_at: record.occurredAt });
      await app.stop();

      const next = await launch("crash-pending", first.dirs);
      expect([await stored(next, PENDING_KEY), await stored(next, LEGACY_KEY)]).toEqual([null, null]);
    } finally {
      await peer.close();
    }
  });

  it("a core killed by SIGSEGV leaves a report that the next start shows; closing its window clears it", async () => {
    const first = await launch("crash-core");
    process.kill(await first.pid(), "SIGSEGV");
    expect(await first.waitForExit()).toBe(128 + 11);
    await first.stop();

    const app = await launch("crash-core", first.dirs);
    await enterCrashPage(app);
    const text = await reportText(app);
    expect(text).toMatch(/^The Quillframe core stopped \(SIGSEGV\)\nSource: core\n/);
    expect(JSON.parse((await stored(app, PENDING_KEY)) ?? "null")).toMatchObject({ source: "core", errorMessage: "The Quillframe core stopped (SIGSEGV)" });

    // As the window manager's close button does (the hidden main window only hides again).
    await requestWindowClose(session.desktop.display, "Quillframe");
    expect(await app.waitForExit()).toBe(0);
    await app.stop();
    const next = await launch("crash-core", first.dirs);
    expect(await stored(next, PENDING_KEY)).toBeNull();
  });
});
