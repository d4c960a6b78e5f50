import { mkdirSync } from "node:fs";
import { afterAll, afterEach, beforeAll } from "vitest";
import { launchApp, type AppUnderTest, type LaunchOptions } from "./app";
import { startDesktop, type Desktop, type DesktopOptions } from "./desktop";
import { testOutput } from "./paths";

/** One private desktop for a whole test file, and the app instances its tests launch. */
export interface DesktopSession {
  /** The desktop, started before the file's first test and stopped after its last. */
  readonly desktop: Desktop;
  /** Launches the app on the desktop; it is stopped when the test that launched it ends. */
  launch(options: LaunchOptions): Promise<AppUnderTest>;
}

/** Registers the file's hooks that start and stop the desktop and stop every app a test launched. */
export function desktopSession(options: DesktopOptions = {}): DesktopSession {
  let desktop: Desktop | undefined;
  const running: AppUnderTest[] = [];

  beforeAll(async () => {
    desktop = await startDesktop(options);
    mkdirSync(testOutput, { recursive: true });
  });

  afterEach(async () => {
    while (running.length > 0) await running.pop()?.stop();
  });

  afterAll(async () => {
    await desktop?.stop();
  });

  const session: DesktopSession = {
    get desktop(): Desktop {
      if (desktop === undefined) throw new Error("the desktop is only there while the file's tests run");
      return desktop;
    },
    async launch(launchOptions) {
      const app = await launchApp(session.desktop, launchOptions);
      running.push(app);
      return app;
    },
  };
  return session;
}
