#!/usr/bin/env bash
# Memory of the real executable's process tree before a file, with a 2 GiB 16-bit mono 384 kHz
# recording open, after 30 and 100 pans and once closed, with the growth from the 30th to the
# 100th pan as a ratio against the tree at 30 pans. The recording is written once under
# bench/out/recordings (about 6 minutes). Set VELORAN_BIN to skip the build.
# Needs xvfb-run, dbus-run-session, WebKitWebDriver and the interface's node_modules.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/memory/measure.mjs" "$binary"
