import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { UserDirs } from "./app";

/** The desktop's default browser for http and https, as a script that records the address it is given. */
export interface StandInBrowser {
  /** The address the browser was last asked to open, or null when it was not asked. */
  opened(): string | null;
  forget(): void;
}

/** Installs the stand-in browser in the user's data and config folders (XDG MIME defaults). */
export function installStandInBrowser(dirs: UserDirs, marker: string): StandInBrowser {
  const script = join(dirs.data, "fake-browser.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s' "$1" > '${marker}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(dirs.data, "applications"), { recursive: true });
  writeFileSync(
    join(dirs.data, "applications", "fake-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  writeFileSync(join(dirs.config, "mimeapps.list"), "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\nx-scheme-handler/https=fake-browser.desktop\n");
  return {
    opened: () => (existsSync(marker) ? readFileSync(marker, "utf8") : null),
    forget: () => rmSync(marker, { force: true }),
  };
}
