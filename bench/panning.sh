#!/usr/bin/env bash
# Panning at constant zoom on a 1400 × 500 spectrogram panel with its tiles cached, in the real
# executable: p50/p95/max of the graph redraws against the 16 ms frame budget, and one
# putImageData of the same size in the same page as the anchor. The recording is written once
# under bench/out/recordings. Set VELORAN_BIN to skip the build.
# Needs xvfb-run, dbus-run-session, WebKitWebDriver and the interface's node_modules.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/panning/measure.mjs" "$binary"
