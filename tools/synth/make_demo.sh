#!/bin/sh
# Writes the demo recording: 5 s of pipistrelle and horseshoe calls over faint pink noise,
# recorded at 384 kHz and stored time-expanded x10 (declared at 38.4 kHz). The file is generated,
# never committed; a fixed seed makes every run give the same bytes.
set -eu

repo_root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-"$repo_root/demo/pipistrelle-demo.wav"}

mkdir -p "$(dirname "$out")"
/usr/bin/python3 "$repo_root/tools/synth/make_recording.py" \
  --kind mixed --rate 384000 --duration 5 --expansion 10 --channels 1 --bits 16 --seed 1 \
  --out "$out"
echo "wrote $out"
