import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";
import { scaled } from "./support/timeScale";

const repoRoot = fileURLToPath(new URL("..", import.meta.url));

export default defineConfig({
  root: repoRoot,
  test: {
    include: ["e2e/**/*.e2e.test.ts"],
    environment: "node",
    globals: true,
    testTimeout: scaled(60_000),
    hookTimeout: scaled(60_000),
    fileParallelism: false,
    pool: "forks",
    poolOptions: { forks: { singleFork: true } },
  },
});
