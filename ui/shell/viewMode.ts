export type ViewMode = "overlay" | "crash" | "main";

/** The view a page shows, from its `mode` query parameter; anything else is the main view. */
export function viewModeFromSearch(search: string): ViewMode {
  const mode = new URLSearchParams(search).get("mode");
  return mode === "overlay" || mode === "crash" ? mode : "main";
}
