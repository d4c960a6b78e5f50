import { useCallback, useEffect, useRef, useState } from "react";
import type { MessageRecord } from "../services/result";
import { statusKind } from "./statusKind";

/** How long information stays fully shown, and how long it then takes to fade out. */
export const INFORMATION_SHOWN_MS = 4000;
export const INFORMATION_FADE_MS = 400;

export type StatusPhase = "shown" | "fading" | "gone";

export interface StatusVisibility {
  readonly phase: StatusPhase;
  /** The pointer over the message keeps it; leaving starts its time again. */
  readonly hold: () => void;
  readonly release: () => void;
  readonly dismiss: () => void;
}

/**
 * Whether the status message is on screen. Each new message (by identity) starts shown;
 * information fades after `INFORMATION_SHOWN_MS` unless the pointer rests on it; progress and
 * errors stay until replaced, and any message goes at once when dismissed.
 */
export function useStatusVisibility(status: MessageRecord | null): StatusVisibility {
  const [state, setState] = useState<{ status: MessageRecord | null; phase: StatusPhase }>({ status, phase: "shown" });
  const held = useRef(false);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const current = state.status === status ? state.phase : "shown";
  if (state.status !== status) setState({ status, phase: "shown" });

  const clearTimers = useCallback(() => timers.current.splice(0).forEach(clearTimeout), []);
  const startClock = useCallback(() => {
    clearTimers();
    if (status === null || statusKind(status) !== "information" || held.current) return;
    timers.current.push(
      setTimeout(() => setState((previous) => (previous.status === status ? { status, phase: "fading" } : previous)), INFORMATION_SHOWN_MS),
      setTimeout(() => setState((previous) => (previous.status === status ? { status, phase: "gone" } : previous)), INFORMATION_SHOWN_MS + INFORMATION_FADE_MS),
    );
  }, [status, clearTimers]);

  useEffect(() => {
    startClock();
    return clearTimers;
  }, [startClock, clearTimers]);

  const hold = useCallback(() => {
    held.current = true;
    clearTimers();
    setState((previous) => (previous.status === status && previous.phase === "fading" ? { status, phase: "shown" } : previous));
  }, [status, clearTimers]);
  const release = useCallback(() => {
    held.current = false;
    startClock();
  }, [startClock]);
  const dismiss = useCallback(() => {
    clearTimers();
    setState({ status, phase: "gone" });
  }, [status, clearTimers]);

  return { phase: current, hold, release, dismiss };
}
