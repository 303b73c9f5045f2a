#!/usr/bin/env bash
# Selection change to power spectrum curve redrawn in its own window, in the real executable:
# a 1 s selection of a 384 kHz recording (N 512, Hann) moved step by step, each change timed from
# the main window's store to the first curve pixel painted in the power spectrum window; p95
# against the display frame interval and the bare cross-window event delivery, both measured in
# the same run. Set VELORAN_BIN to skip the build.
# Needs xvfb-run, dbus-run-session, WebKitWebDriver and the interface's node_modules.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/power-spectrum-follow/measure.mjs" "$binary"
