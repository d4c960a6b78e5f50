import { Component, type ErrorInfo, type ReactNode } from "react";

interface Props {
  onCrash: (error: unknown, info: ErrorInfo) => void;
  children: ReactNode;
}

/** Replaces the main view with an empty crash shell when rendering it fails, and reports the failure. */
export class MainViewBoundary extends Component<Props, { failed: boolean }> {
  override state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    this.props.onCrash(error, info);
  }

  override render(): ReactNode {
    return this.state.failed ? <div className="crashReportShell" /> : this.props.children;
  }
}
