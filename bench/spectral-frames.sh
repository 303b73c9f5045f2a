#!/usr/bin/env bash
# Times the spectrogram frame computation (10 s at 384 kHz, N = 512, Hann, overlap 0 % and 95 %)
# against an FFTW float r2c anchor and the step-by-step computation, all in the same run.
# Needs gcc, libfftw3-dev and the interface's node_modules (npm ci in ui/).
set -euo pipefail

bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ui_dir="$(dirname "$bench_dir")/ui"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

gcc -O2 -Wall -Wextra -Werror -o "$work/fftw-frames" "$bench_dir/spectral-frames/fftw-frames.c" \
  -lfftw3f -lm
"$ui_dir/node_modules/.bin/tsc" -p "$bench_dir/spectral-frames/tsconfig.json"
# Bundled as the interface's own build bundles it, so the module code runs as it does in the app.
"$ui_dir/node_modules/.bin/rolldown" "$bench_dir/spectral-frames/run.ts" --format esm \
  --platform node --file "$work/run.mjs" >/dev/null
node "$work/run.mjs" --fftw "$work/fftw-frames" --work "$work"
