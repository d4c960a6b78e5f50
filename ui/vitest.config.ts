import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

const repoRoot = fileURLToPath(new URL("..", import.meta.url));

export default defineConfig({
  root: repoRoot,
  test: {
    include: ["ui/**/*.test.ts", "ui/**/*.test.tsx", "tests/ui/**/*.test.ts", "tests/ui/**/*.test.tsx"],
    environment: "node",
    globals: true,
  },
});
