#!/usr/bin/env bash
# Times the power spectrum estimator on a 1 s selection at 384 kHz (N = 512, Hann) as the worker
# runs it, against NumPy's vectorised implementation of the same estimator, in the same run.
# Needs /usr/bin/python3 with numpy and the interface's node_modules (npm ci in ui/).
set -euo pipefail

bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ui_dir="$(dirname "$bench_dir")/ui"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$ui_dir/node_modules/.bin/tsc" -p "$bench_dir/power-spectrum/tsconfig.json"
# Bundled as the interface's own build bundles it, so the module code runs as it does in the app.
"$ui_dir/node_modules/.bin/rolldown" "$bench_dir/power-spectrum/run.ts" --format esm \
  --platform node --file "$work/run.mjs" >/dev/null
node "$work/run.mjs" --work "$work"
