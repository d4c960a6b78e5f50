import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// `vitest bench` for the benchmarks under bench/ that run in Node (scripts/bench.sh runs it).
export default defineConfig({
  root: fileURLToPath(new URL("..", import.meta.url)),
  test: {
    environment: "node",
    benchmark: { include: ["bench/**/*.bench.ts"] },
  },
});
