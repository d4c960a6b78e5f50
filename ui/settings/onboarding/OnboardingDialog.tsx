import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import type { EditorStoreApi } from "../../editor/store/editorStoreTypes";
import { formatUserMessage } from "../../i18n";
import { keepTabInside, useModalFocus } from "../modal/useModalFocus";
import { ONBOARDING_STEPS, OnboardingStepDots } from "./OnboardingStepDots";
import { ShortcutStep } from "./ShortcutStep";
import { StartupStep } from "./StartupStep";
import { TrayStep } from "./TrayStep";
import "../dialog/settingsDialog.css";
import "./onboarding.css";

export interface OnboardingDialogProps {
  readonly store: EditorStoreApi;
  readonly open: boolean;
  readonly onComplete: () => void;
  /** Whether a settings record is stored now: the mark that onboarding is done. */
  readonly isSettingsStored: () => boolean;
  readonly autostartAvailable: boolean;
}

/**
 * The welcome screen of a first start: the capture shortcut, start at login and the tray. Skip
 * and Finish store the current settings as the first record; it closes only once that is stored.
 */
export function OnboardingDialog({ store, open, onComplete, isSettingsStored, autostartAvailable }: OnboardingDialogProps) {
  const [step, setStep] = useState(0);
  const [completing, setCompleting] = useState(false);
  const modal = useRef<HTMLDivElement>(null);
  const headingId = useId();
  const last = step === ONBOARDING_STEPS - 1;

  useEffect(() => {
    if (open) void store.getState().refreshAutostart();
  }, [open, store]);
  useModalFocus(modal, open);

  if (!open) return null;

  const complete = async () => {
    setCompleting(true);
    await store.getState().updateSettings({});
    setCompleting(false);
    if (isSettingsStored()) onComplete();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    event.stopPropagation();
    if (modal.current !== null) keepTabInside(modal.current, event);
  };

  const t = formatUserMessage;
  return (
    <div className="settingsBackdrop onboardingBackdrop">
      <div ref={modal} className="settingsModal onboardingModal" role="dialog" aria-modal="true" aria-labelledby={headingId} tabIndex={-1} onKeyDown={onKeyDown}>
        <header className="settingsHeader">
          <h2 id={headingId}>{t("onboarding.welcome_to_quillframe")}</h2>
          <OnboardingStepDots current={step} />
        </header>
        <div className="settingsBody onboardingBody">
          {step === 0 && <ShortcutStep store={store} />}
          {step === 1 && <StartupStep store={store} autostartAvailable={autostartAvailable} />}
          {step === 2 && <TrayStep />}
        </div>
        <footer className="onboardingFooter">
          <button type="button" className="qf-button onboardingSkip" disabled={completing} onClick={() => void complete()}>
            {t("onboarding.skip")}
          </button>
          <span className="onboardingFooterSpacer" />
          {step > 0 && (
            <button type="button" className="qf-button onboardingSecondary" onClick={() => setStep(step - 1)}>
              {t("onboarding.back")}
            </button>
          )}
          {last ? (
            <button type="button" className="qf-button qf-button-primary onboardingPrimary" disabled={completing} data-autofocus onClick={() => void complete()}>
              {t("onboarding.finish")}
            </button>
          ) : (
            <button type="button" className="qf-button qf-button-primary onboardingPrimary" data-autofocus onClick={() => setStep(step + 1)}>
              {t("onboarding.next")}
            </button>
          )}
        </footer>
      </div>
    </div>
  );
}
