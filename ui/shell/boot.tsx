import { createRoot } from "react-dom/client";

export async function boot(container: HTMLElement | null): Promise<void> {
  if (container === null) return;
  createRoot(container).render(<main>Quillframe</main>);
}
