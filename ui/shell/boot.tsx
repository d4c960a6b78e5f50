import { StrictMode, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { OverlayView } from "../capture";
import { initI18n } from "../i18n";
import { settingsService } from "../settings/settingsService";
import { MainView } from "./MainView";
import { MainViewBoundary } from "./MainViewBoundary";
import { viewModeFromSearch, type ViewMode } from "./viewMode";
import "./app.css";

function viewFor(mode: ViewMode): ReactNode {
  switch (mode) {
    case "main":
      return (
        <MainViewBoundary onCrash={(error) => console.error("quillframe: the main view failed to render", error)}>
          <MainView />
        </MainViewBoundary>
      );
    case "overlay":
      return <OverlayView />;
    // The crash report mounts here once that view is built.
    case "crash":
      return null;
  }
}

/** Reads the settings, sets the catalogue up in their language, then renders the page's view. */
export async function boot(container: HTMLElement | null): Promise<void> {
  if (container === null) return;
  const mode = viewModeFromSearch(window.location.search);
  const settings = settingsService.loadWithoutSecrets();
  await initI18n(settings.uiLanguage);
  document.documentElement.dataset.view = mode;
  createRoot(container).render(<StrictMode>{viewFor(mode)}</StrictMode>);
}
