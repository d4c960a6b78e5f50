import { formatUserMessage } from "../../i18n";

export const ONBOARDING_STEPS = 3;

function dotClass(index: number, current: number): string {
  if (index === current) return "onboardingStepDot onboardingStepDotActive";
  return index < current ? "onboardingStepDot onboardingStepDotDone" : "onboardingStepDot";
}

/** Three dots: the current step filled, the steps before it marked done. */
export function OnboardingStepDots({ current }: { readonly current: number }) {
  return (
    <div className="onboardingStepDots" role="group" aria-label={formatUserMessage({ key: "onboarding.stepOfTotal", params: { step: current + 1 } })}>
      {Array.from({ length: ONBOARDING_STEPS }, (_, index) => (
        <span key={index} className={dotClass(index, current)} aria-hidden="true" />
      ))}
    </div>
  );
}
