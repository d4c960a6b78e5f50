export { OverlayView, type OverlayViewProps } from "./OverlayView";
export {
  captureWindowService,
  createCaptureWindowService,
  type CaptureStartResult,
  type CaptureWindowService,
  type ClipboardWatcherControl,
  type LoadedCapture,
} from "./captureWindowService";
export { captureService, createCaptureService, type CaptureService } from "./captureService";
export { captureEnvironmentService, createCaptureEnvironmentService } from "./captureEnvironmentService";
export { DEFAULT_CAPTURE_ENVIRONMENT, type CaptureEnvironment } from "./captureEnvironment";
export { PORTAL_BUSY_HINT, PORTAL_DENIED_HINT, SYSTEM_TOOL_HINT } from "./captureHints";
