// Bundles the in-page driver with the interface's own React and modules into one script and
// one stylesheet, which the benchmark hands to the web view.
import path from "node:path";

const ui = path.resolve(import.meta.dirname, "../../ui");

export default {
  root: import.meta.dirname,
  logLevel: "warn",
  define: { "process.env.NODE_ENV": JSON.stringify("production") },
  resolve: {
    alias: [
      {
        find: /^react-dom(\/.*)?$/,
        replacement: `${ui}/node_modules/react-dom$1`,
      },
      { find: /^react(\/.*)?$/, replacement: `${ui}/node_modules/react$1` },
    ],
  },
  build: {
    outDir: process.env.CURSOR_DRAG_OUT,
    emptyOutDir: true,
    lib: {
      entry: "page.tsx",
      formats: ["iife"],
      name: "cursorDragPage",
      fileName: () => "page.js",
      cssFileName: "page",
    },
  },
};
