import { invoke, isDesktopShell } from "./bridge";
import { fail, ok, type Result } from "./result";

/** True where a native file chooser can be opened (inside the desktop shell). */
export const canChooseFiles = isDesktopShell;

/** Asks for one existing file in the desktop's file chooser; null when the user cancels. */
export async function chooseOneFile(title: string): Promise<Result<string | null>> {
  try {
    const chosen = await invoke("plugin:dialog|open", { options: { title, multiple: false, directory: false } });
    return ok(typeof chosen === "string" ? chosen : null);
  } catch (error) {
    return fail(error instanceof Error && error.message !== "" ? error.message : "The file chooser could not be opened");
  }
}
