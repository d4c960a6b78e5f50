import { resolveCaptureHotkeys } from "../settings/hotkeys";
import type { AppSettings } from "../settings/settingsModel";
import type { MessageRecord, Result } from "../services/result";
import type { CaptureHotkeyRegistry } from "./captureHotkeyRegistry";
import type { PrintScreenSettings } from "./printScreenOverride";
import { printScreenPolicy } from "./printScreenPolicy";
import type { PickupHandler, SystemClipboardCaptureService } from "./systemClipboardCaptureService";

export type ShortcutSettings = Pick<
  AppSettings,
  "overwritePrintScreen" | "overrideSystemScreenshotUi" | "showAppAfterCapture" | "captureHotkey"
>;

export interface SessionFacts {
  readonly os: string;
  readonly isWayland: boolean;
}

export const OVERRIDE_FAILED_STATUS: MessageRecord = {
  key: "Could not set the capture shortcut. Use the Capture button instead.",
};

export interface CaptureShortcutSetupDeps {
  /** Refreshes the capture environment and returns it; null when it could not be read. */
  readonly refreshEnvironment: () => Promise<SessionFacts | null>;
  /** `set_linux_print_override` with `overwritePrintScreen` and the capture shortcut of these settings. */
  readonly applyPrintOverride: (settings: PrintScreenSettings) => Promise<Result<unknown>>;
  readonly registry: Pick<CaptureHotkeyRegistry, "isSupported" | "registerCaptureHotkeys" | "unregisterAll">;
  readonly watcher: Pick<SystemClipboardCaptureService, "start" | "stopWatcher" | "isRunning" | "pollOnce">;
  readonly startCapture: () => void;
  readonly pickup: PickupHandler;
  readonly setHotkeyUnavailable: (unavailable: boolean) => void;
  readonly showStatus: (message: MessageRecord) => void;
}

interface Registration {
  readonly anyRegistered: boolean;
  readonly captureHotkeyRefused: boolean;
}

/** One set-up run: its settings, whether it was replaced, and whether it turned the override on. */
export interface SetupRun {
  readonly settings: ShortcutSettings;
  superseded: boolean;
  overrideOn: boolean;
}

async function sessionFacts(deps: CaptureShortcutSetupDeps): Promise<SessionFacts> {
  const facts = await deps.refreshEnvironment().catch(() => null);
  return { os: facts?.os || "unknown", isWayland: facts?.isWayland ?? false };
}

const isLinux = (os: string) => os.toLowerCase() === "linux";

/**
 * Serves the capture shortcut, Print Screen and the clipboard pickup for one set of settings.
 * Runs, their undos and visibility refreshes are chained, so one executes at a time and in order;
 * a run replaced meanwhile stops at its next step, and its undo follows it in the chain.
 */
export function createCaptureShortcutSetup(deps: CaptureShortcutSetupDeps) {
  let chain: Promise<void> = Promise.resolve();
  let current: SetupRun | null = null;

  function enqueue(step: () => Promise<void>): Promise<void> {
    chain = chain.then(step).catch(() => undefined);
    return chain;
  }

  /** Whether any shortcut registered, and whether the chosen capture shortcut is among those refused. */
  async function registerShortcuts(settings: ShortcutSettings, facts: SessionFacts): Promise<Registration> {
    const list = resolveCaptureHotkeys(settings, facts.os, { isWayland: facts.isWayland });
    const outcome = await deps.registry.registerCaptureHotkeys(list, deps.startCapture);
    if (!outcome.ok) return { anyRegistered: false, captureHotkeyRefused: true };
    const captureHotkey = settings.captureHotkey.trim();
    return {
      anyRegistered: outcome.data.registered.length > 0,
      captureHotkeyRefused: outcome.data.failed.some((entry) => entry.shortcut === captureHotkey),
    };
  }

  /** Not waited for: a slow clipboard must not hold up the shortcuts. */
  function startWatcherIfAsked(settings: ShortcutSettings, facts: SessionFacts): void {
    if (printScreenPolicy(facts.os, settings).watchClipboardForSystemScreenshot) void deps.watcher.start(deps.pickup);
  }

  async function execute(run: SetupRun): Promise<void> {
    const { settings } = run;
    const facts = await sessionFacts(deps);
    if (run.superseded) return;
    let overrideSucceeded = false;
    if (isLinux(facts.os)) {
      const enabled = settings.overwritePrintScreen;
      const outcome = await deps.applyPrintOverride(settings);
      overrideSucceeded = outcome.ok;
      run.overrideOn = enabled && outcome.ok;
      if (run.superseded) return;
      if (!outcome.ok && facts.isWayland) deps.showStatus(OVERRIDE_FAILED_STATUS);
    }
    deps.watcher.stopWatcher();
    startWatcherIfAsked(settings, facts);
    if (run.superseded) return;
    if (!deps.registry.isSupported()) {
      await deps.registry.unregisterAll();
      deps.setHotkeyUnavailable(true);
      return;
    }
    const registration = await registerShortcuts(settings, facts);
    if (run.superseded) return;
    // On Wayland Print Screen and the shortcut are then served by the desktop takeover or the portal.
    const servedByDesktop = isLinux(facts.os) && facts.isWayland && overrideSucceeded;
    const refused = !registration.anyRegistered || registration.captureHotkeyRefused;
    deps.setHotkeyUnavailable(refused && !servedByDesktop);
  }

  async function undoRun(run: SetupRun): Promise<void> {
    deps.watcher.stopWatcher();
    await deps.registry.unregisterAll();
    if (run.overrideOn) {
      await deps.applyPrintOverride({ ...run.settings, overwritePrintScreen: false });
      run.overrideOn = false;
    }
  }

  async function refresh(run: SetupRun): Promise<void> {
    if (run.superseded) return;
    if (deps.watcher.isRunning()) await deps.watcher.pollOnce(deps.pickup);
    const facts = await sessionFacts(deps);
    if (!deps.registry.isSupported() || run.superseded) return;
    const { settings } = run;
    if (isLinux(facts.os)) {
      const outcome = await deps.applyPrintOverride(settings);
      run.overrideOn = settings.overwritePrintScreen && outcome.ok;
    }
    await deps.registry.unregisterAll();
    const registration = await registerShortcuts(settings, facts);
    if (run.superseded) return;
    if (!registration.anyRegistered) {
      deps.setHotkeyUnavailable(true);
      return;
    }
    deps.setHotkeyUnavailable(registration.captureHotkeyRefused);
    if (!deps.watcher.isRunning()) startWatcherIfAsked(settings, facts);
  }

  return {
    /** Starts a run for these settings, chained after everything queued before it. */
    start(settings: ShortcutSettings): SetupRun {
      const run: SetupRun = { settings, superseded: false, overrideOn: false };
      current = run;
      void enqueue(() => execute(run));
      return run;
    },
    /** Replaces the run: it stops at its next step, and what it did is undone after it. */
    undo(run: SetupRun): Promise<void> {
      run.superseded = true;
      if (current === run) current = null;
      return enqueue(() => undoRun(run));
    },
    /** The main window became visible: poll the clipboard and register the shortcuts again. */
    refreshOnVisible(): Promise<void> {
      const run = current;
      return run === null ? chain : enqueue(() => refresh(run));
    },
    /** Resolves when everything queued so far has finished. */
    settled: (): Promise<void> => chain,
  };
}

export type CaptureShortcutSetup = ReturnType<typeof createCaptureShortcutSetup>;
