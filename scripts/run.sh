#!/usr/bin/env bash
# Installs what is missing, builds, and starts Veloran on the given files or folder, or on the
# demo recording (written first when absent) when none is given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if (($# == 0)); then
  demo=demo/pipistrelle-demo.wav
  [[ -f "$demo" ]] || tools/synth/make_demo.sh "$demo"
  set -- "$demo"
fi
exec build/veloran "$@"
