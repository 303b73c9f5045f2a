// Lint for the JavaScript and TypeScript that runs under Node outside the interface: the
// end-to-end and packaging tests, the tools and the benchmarks. Run from the repository root
// with --config, so that the paths below are the root's while the plugins come from the
// interface's installed packages.
import js from "@eslint/js";
import globals from "globals";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["**/node_modules", "**/dist"] },
  {
    extends: [js.configs.recommended],
    files: ["tests/e2e/**/*.mjs", "tests/packaging/**/*.mjs", "tools/**/*.mjs", "bench/**/*.mjs"],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.node } },
  },
  {
    extends: [js.configs.recommended, ...tseslint.configs.strict],
    files: ["bench/**/*.ts"],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.node } },
    rules: { "@typescript-eslint/no-explicit-any": "error" },
  },
);
