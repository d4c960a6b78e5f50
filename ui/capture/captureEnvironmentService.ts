import { failWith, ok, type Result } from "../services/result";
import { decodeCoreError } from "../services/coreErrors";
import { DEFAULT_CAPTURE_ENVIRONMENT, normalizeCaptureEnvironment, type CaptureEnvironment } from "./captureEnvironment";
import { captureFailureMessage, PORTAL_BUSY_HINT, PORTAL_DENIED_HINT, SYSTEM_TOOL_HINT } from "./captureHints";
import { pageChannel, type CoreChannel } from "../services/coreChannel";

export interface CaptureEnvironmentService {
  getCaptureEnvironment(): Promise<Result<CaptureEnvironment>>;
  readonly hints: { readonly portalDenied: string; readonly portalBusy: string; readonly systemToolUnavailable: string };
  failureMessage: typeof captureFailureMessage;
}

export function createCaptureEnvironmentService(channel: CoreChannel): CaptureEnvironmentService {
  return {
    async getCaptureEnvironment() {
      if (!channel.isDesktopShell()) return ok(DEFAULT_CAPTURE_ENVIRONMENT);
      try {
        return ok(normalizeCaptureEnvironment(await channel.invoke("get_capture_environment")));
      } catch (error) {
        return failWith(decodeCoreError(error, "Failed to read capture environment"));
      }
    },
    hints: { portalDenied: PORTAL_DENIED_HINT, portalBusy: PORTAL_BUSY_HINT, systemToolUnavailable: SYSTEM_TOOL_HINT },
    failureMessage: captureFailureMessage,
  };
}

export const captureEnvironmentService = createCaptureEnvironmentService(pageChannel);
