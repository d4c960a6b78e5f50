import { fileURLToPath } from "node:url";
import { resolve } from "node:path";

export const repoRoot = resolve(fileURLToPath(new URL("../..", import.meta.url)));
/** The CMake build directory under test (separate trees let several builds coexist). */
export const buildDir = resolve(repoRoot, process.env.QUILLFRAME_BUILD_DIR ?? "build/core");
export const appBinary = process.env.QUILLFRAME_BINARY ?? resolve(buildDir, "quillframe");
export const closeWindowTool = resolve(buildDir, "tests/core/x11-close-window");
export const appWrapper = resolve(repoRoot, "e2e/support/app-wrapper.sh");
export const testOutput = resolve(repoRoot, "test-output/e2e");
