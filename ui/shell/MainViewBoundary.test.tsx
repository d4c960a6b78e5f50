// @vitest-environment jsdom
import { act, type ErrorInfo } from "react";
import { createRoot } from "react-dom/client";
import { readPendingCrash, clearPendingCrash } from "../services/crashRecord";
import { crashFromRenderFailure, recordCrashInput } from "../services/crashReporter";
import { MainViewBoundary } from "./MainViewBoundary";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function BrokenCanvas(): never {
  throw new TypeError("cannot read layers of /home/alice/shot.png");
}

describe("a render failure of the main view", () => {
  it("leaves an empty crash shell and records the crash with the component stack", () => {
    clearPendingCrash();
    const quiet = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const container = document.createElement("div");
    const root = createRoot(container);
    const onCrash = vi.fn((error: unknown, info: ErrorInfo) => void recordCrashInput(crashFromRenderFailure(error, info.componentStack)));
    act(() =>
      root.render(
        <MainViewBoundary onCrash={onCrash}>
          <BrokenCanvas />
        </MainViewBoundary>,
      ),
    );
    quiet.mockRestore();

    expect(container.innerHTML).toBe('<div class="crashReportShell"></div>');
    expect(onCrash).toHaveBeenCalledTimes(1);
    const crash = readPendingCrash();
    expect(crash).toMatchObject({ errorMessage: "cannot read layers of /home/<user>/shot.png", name: "TypeError", source: "react.render" });
    expect(crash?.stack).toContain("BrokenCanvas");
    act(() => root.unmount());
  });
});
