import { pageChannel, type UnlistenFn } from "../services/coreChannel";
import { decodeCoreError } from "../services/coreErrors";
import { fail, failWith, ok, type MessageRecord, type Result } from "../services/result";
import { shortcutEventDecision } from "./shortcutEventDecision";

/** The event the shell sends this window for every press and release of a registered shortcut. */
export const GLOBAL_SHORTCUT_EVENT = "global-shortcut";

/** The shell's global-shortcut service as the registry uses it. */
export interface GlobalShortcutShell {
  isAvailable(): boolean;
  register(shortcut: string, handlerEvent: string): Promise<void>;
  unregister(shortcut: string): Promise<void>;
  isRegistered(shortcut: string): Promise<boolean>;
  listen(event: string, handler: (payload: unknown) => void): Promise<UnlistenFn>;
}

export const desktopGlobalShortcutShell: GlobalShortcutShell = {
  isAvailable: () => pageChannel.isDesktopShell(),
  register: async (shortcut, handler) => {
    await pageChannel.invoke("plugin:global-shortcut|register", { shortcuts: [shortcut], handler });
  },
  unregister: async (shortcut) => {
    await pageChannel.invoke("plugin:global-shortcut|unregister", { shortcuts: [shortcut] });
  },
  isRegistered: async (shortcut) => (await pageChannel.invoke("plugin:global-shortcut|is_registered", { shortcut })) === true,
  listen: (event, handler) => pageChannel.listen(event, handler),
};

export interface RegisteredHotkeys {
  readonly registered: readonly string[];
  readonly failed: readonly { readonly shortcut: string; readonly error: MessageRecord }[];
}

interface Registration {
  cycleActive: boolean;
  readonly handler: () => void;
}

function shortcutEvent(payload: unknown): { shortcut: string; state: string } | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { shortcut, state } = payload as Record<string, unknown>;
  return typeof shortcut === "string" && typeof state === "string" ? { shortcut, state } : null;
}

/** Trimmed, blanks dropped, duplicates removed in first-seen order. */
export function distinctShortcuts(list: readonly string[]): string[] {
  return [...new Set(list.map((shortcut) => shortcut.trim()).filter((shortcut) => shortcut !== ""))];
}

/** The capture shortcuts of this window, each with its own press cycle. */
export function createCaptureHotkeyRegistry(shell: GlobalShortcutShell) {
  const registrations = new Map<string, Registration>();
  let subscription: Promise<unknown> | null = null;

  function onShortcutEvent(payload: unknown): void {
    const event = shortcutEvent(payload);
    const registration = event === null ? undefined : registrations.get(event.shortcut);
    if (event === null || registration === undefined) return;
    const decision = shortcutEventDecision(event.shortcut, event.state, registration.cycleActive);
    registration.cycleActive = decision.nextCycleActive;
    if (decision.handle) registration.handler();
  }

  function ensureSubscribed(): Promise<unknown> {
    subscription ??= shell.listen(GLOBAL_SHORTCUT_EVENT, onShortcutEvent).catch(() => (subscription = null));
    return subscription;
  }

  async function registerCaptureHotkey(shortcut: string, handler: () => void): Promise<Result<true>> {
    if (!shell.isAvailable()) return fail("errors.global_shortcuts_are_not_supported_on_this_platf");
    const text = shortcut.trim();
    if (text === "") return fail("errors.shortcut_cannot_be_empty");
    try {
      await ensureSubscribed();
      if (await shell.isRegistered(text)) await shell.unregister(text);
      registrations.delete(text);
      await shell.register(text, GLOBAL_SHORTCUT_EVENT);
      registrations.set(text, { cycleActive: false, handler });
      return ok(true);
    } catch (error) {
      return failWith(decodeCoreError(error, "Failed to register shortcut"));
    }
  }

  return {
    isSupported: (): boolean => shell.isAvailable(),

    registerCaptureHotkey,

    /** Registers each in turn; succeeds with the lists of what did and did not register. */
    async registerCaptureHotkeys(list: readonly string[], handler: () => void): Promise<Result<RegisteredHotkeys>> {
      if (!shell.isAvailable()) return fail("errors.global_shortcuts_are_not_supported_on_this_platf");
      const shortcuts = distinctShortcuts(list);
      if (shortcuts.length === 0) return fail("errors.no_capture_shortcuts_to_register");
      const registered: string[] = [];
      const failed: { shortcut: string; error: MessageRecord }[] = [];
      for (const shortcut of shortcuts) {
        const outcome = await registerCaptureHotkey(shortcut, handler);
        if (outcome.ok) registered.push(shortcut);
        else failed.push({ shortcut, error: outcome.error });
      }
      return ok({ registered, failed });
    },

    /** Unregisters every remembered shortcut the shell still holds, and forgets them all. */
    async unregisterAll(): Promise<Result<true>> {
      const shortcuts = [...registrations.keys()];
      registrations.clear();
      try {
        for (const shortcut of shortcuts) {
          if (await shell.isRegistered(shortcut)) await shell.unregister(shortcut);
        }
        return ok(true);
      } catch (error) {
        return failWith(decodeCoreError(error, "Failed to unregister shortcuts"));
      }
    },

    listRegistered: (): string[] => [...registrations.keys()],
  };
}

export type CaptureHotkeyRegistry = ReturnType<typeof createCaptureHotkeyRegistry>;

export const captureHotkeyRegistry: CaptureHotkeyRegistry = createCaptureHotkeyRegistry(desktopGlobalShortcutShell);
