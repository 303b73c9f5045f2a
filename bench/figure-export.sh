#!/usr/bin/env bash
# Export of a four-panel 6000 × 2800 PNG in the real executable: time from Save to the bytes
# handed to the core, against encoding a same-size canvas alone in the same page, and the longest
# interval without a frame on the interface thread during the export. The save dialog is answered
# "cancel" by the tests' fake portal, so nothing is written. Set VELORAN_BIN to skip the build.
# Needs xvfb-run, dbus-run-session, WebKitWebDriver and the interface's node_modules.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/figure-export/measure.mjs" "$binary"
