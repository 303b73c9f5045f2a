// Builds the interface into dist/, which the native build compresses and embeds: the page of
// every window, and the manual's pages with their formulas typeset at build time.
// Relative asset paths keep the pages working from any folder of the internal origin.
import react from "@vitejs/plugin-react";
import { resolve } from "node:path";
import { defineConfig } from "vitest/config";
import { typesetMathPlugin } from "./scripts/typeset-math";

const page = (path: string) => resolve(import.meta.dirname, path);

export default defineConfig({
  base: "/",
  plugins: [react(), typesetMathPlugin("/docs/")],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    sourcemap: false,
    rollupOptions: {
      input: {
        main: page("index.html"),
        manual: page("docs/index.html"),
        manualEn: page("docs/en/index.html"),
        manualFr: page("docs/fr/index.html"),
      },
    },
  },
  worker: { format: "es" },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx", "scripts/**/*.test.ts"],
    environment: "node",
    // A few document tests encode and decode millions of frames; on a machine shared with builds
    // they can pass five seconds without anything being wrong.
    testTimeout: 30_000,
  },
});
