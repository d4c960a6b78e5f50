import { StrictMode, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { OverlayView } from "../capture";
import { initI18n } from "../i18n";
import { settingsService } from "../settings/settingsService";
import { MainView } from "./MainView";
import { MainViewBoundary } from "./MainViewBoundary";
import { CrashView } from "./CrashView";
import { reportRenderFailure, startCrashCapture } from "./crashCapture";
import { markPageReadiness } from "../services/pageReadiness";
import { awaitActivation, isStandbyPage } from "./standby";
import { viewModeFromSearch, type ViewMode } from "./viewMode";
import "./app.css";

function viewFor(mode: ViewMode): ReactNode {
  switch (mode) {
    case "main":
      return (
        <MainViewBoundary onCrash={reportRenderFailure}>
          <MainView />
        </MainViewBoundary>
      );
    case "overlay":
      return <OverlayView />;
    case "crash":
      return <CrashView />;
  }
}

/**
 * Reads the settings, sets the catalogue up in their language, then renders the page's view. A
 * page loaded ahead of time in a hidden standby window does all of that but the rendering, which
 * waits until the shell hands its window out.
 */
export async function boot(container: HTMLElement | null): Promise<void> {
  if (container === null) return;
  const mode = viewModeFromSearch(window.location.search);
  if (mode === "main") await startCrashCapture();
  await initI18n(settingsService.loadWithoutSecrets().uiLanguage);
  document.documentElement.dataset.view = mode;
  const root = createRoot(container);
  if (isStandbyPage(window.location.search)) {
    const activation = awaitActivation();
    markPageReadiness("standby");
    await activation;
    // The language may have been changed while the page waited.
    await initI18n(settingsService.loadWithoutSecrets().uiLanguage);
  }
  root.render(<StrictMode>{viewFor(mode)}</StrictMode>);
}
