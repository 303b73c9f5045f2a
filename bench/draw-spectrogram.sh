#!/usr/bin/env bash
# Throughput of drawSpectrogram on a 1000 × 1000 image (megapixels per second) with tiles
# computed from a 10 s synthetic recording at 384 kHz, against a plain table-lookup loop writing
# the same bytes, in one Node run. The recording is written once under bench/out/recordings.
# Needs the interface's node_modules (npm ci in ui/) and /usr/bin/python3 with NumPy.
set -euo pipefail

bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$bench_dir")"
ui_dir="$root/ui"
recordings="$bench_dir/out/recordings"
recording="$recordings/mixed-384k-10s.wav"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$recordings"
if [[ ! -f "$recording" ]]; then
  /usr/bin/python3 "$root/tools/synth/make_recording.py" --kind mixed --rate 384000 --duration 10 \
    --out "$recordings/partial-mixed-384k-10s.wav"
  mv "$recordings/partial-mixed-384k-10s.wav" "$recording"
fi
"$ui_dir/node_modules/.bin/tsc" -p "$bench_dir/draw-spectrogram/tsconfig.json"
# Bundled as the interface's own build bundles it, so the module code runs as it does in the app.
"$ui_dir/node_modules/.bin/rolldown" "$bench_dir/draw-spectrogram/run.ts" --format esm \
  --platform node --file "$work/run.mjs" >/dev/null
node "$work/run.mjs" "$recording"
