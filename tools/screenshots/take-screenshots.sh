#!/usr/bin/env bash
# Writes docs/screenshots/ from the real application under Xvfb: builds it unless VELORAN_BIN
# names an executable, and writes the demo recording when it is absent.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ -z "${VELORAN_BIN:-}" ]]; then
  scripts/build.sh
  export VELORAN_BIN=$PWD/build/veloran
fi
demo=demo/pipistrelle-demo.wav
[[ -f "$demo" ]] || tools/synth/make_demo.sh "$demo"
mkdir -p docs/screenshots
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node tools/screenshots/take-screenshots.mjs "$demo" docs/screenshots
