import { By } from "selenium-webdriver";
import { waitFor, type AppUnderTest, type UserDirs } from "./support/app";
import { desktopSession } from "./support/desktopSession";

// The crash window is the app's own "crash-report" window; WebDriver lists its page among the
// window handles. The crash service is not reached here: sending needs the shell's HTTP client.

const session = desktopSession();
const launch = (name: string, dirs?: UserDirs) => session.launch({ name, dirs });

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

  it("a report left pending (a v1 record) opens the crash window at the next start, and Send keeps it when it cannot send", async () => {
    const first = await launch("crash-pending");
    const record = { reportId: "local-1-ab", errorMessage: "left from an earlier run", source: "manual", occurredAt: "2026-01-02T03:04:05.000Z" };
    await first.driver.executeScript(`localStorage.setItem(arguments[0], arguments[1])`, LEGACY_KEY, JSON.stringify(record));
    await first.send("quit_app");
    expect(await first.waitForExit()).toBe(0);
    await first.stop();

    const app = await launch("crash-pending", first.dirs);
    await enterCrashPage(app);
    expect(await reportText(app)).toBe("left from an earlier run\nSource: manual");
    await app.driver.findElement(By.css(".crashReportSend")).click();
    const error = await waitFor(async () => {
      const shown = await app.driver.findElements(By.css(".crashReportError"));
      return shown.length > 0 ? shown[0]?.getText() : undefined;
    }, "the send error");
    expect(error).toBe("Crash reports cannot be sent from this version. The report is kept until you close the program.");
    expect(app.exitStatus()).toBeUndefined();
    expect(JSON.parse((await stored(app, LEGACY_KEY)) ?? "null")).toEqual(record);
  });

  it("a core killed by SIGSEGV leaves a report that the next start shows", async () => {
    const first = await launch("crash-core");
    process.kill(await first.pid(), "SIGSEGV");
    expect(await first.waitForExit()).toBe(128 + 11);
    await first.stop();

    const app = await launch("crash-core", first.dirs);
    await enterCrashPage(app);
    const text = await reportText(app);
    expect(text).toMatch(/^The Quillframe core stopped \(SIGSEGV\)\nSource: core\n/);
    expect(JSON.parse((await stored(app, PENDING_KEY)) ?? "null")).toMatchObject({ source: "core", errorMessage: "The Quillframe core stopped (SIGSEGV)" });
  });
});
