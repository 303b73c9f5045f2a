#!/usr/bin/env bash
# Editing filter on a 2 s selection at 384 kHz, order 8, against SciPy's sosfilt on the same
# samples in the same run (median of 15 runs each, ratio printed).
# Needs the interface's node_modules (npm ci in ui/) and /usr/bin/python3 with SciPy.
set -euo pipefail

bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ui_dir="$(dirname "$bench_dir")/ui"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$ui_dir/node_modules/.bin/tsc" -p "$bench_dir/edit-filter/tsconfig.json"
"$ui_dir/node_modules/.bin/rolldown" "$bench_dir/edit-filter/run.ts" --format esm \
  --platform node --file "$work/run.mjs" >/dev/null
node "$work/run.mjs"
