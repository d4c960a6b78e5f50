import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { ocrAssets } from "./build/ocrAssets";

const uiRoot = fileURLToPath(new URL(".", import.meta.url));

export default defineConfig({
  root: uiRoot,
  base: "./",
  publicDir: "public",
  plugins: [react(), ocrAssets()],
  build: {
    // QUILLFRAME_UI_DIST lets parallel builds write to separate trees.
    outDir: process.env.QUILLFRAME_UI_DIST ?? "../build/ui",
    emptyOutDir: true,
    target: "es2022",
    sourcemap: false,
    assetsInlineLimit: 0,
  },
  worker: { format: "es" },
});
