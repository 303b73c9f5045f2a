#!/usr/bin/env bash
# Time to first picture in the real executable for a 2 GiB and a 10 s recording at 384 kHz,
# against the floor (one 2,000,000-frame bridge read and one tile computed in one worker)
# measured in the same page. Recordings are written once under bench/out/recordings (the 2 GiB
# one takes about 6 minutes). Set VELORAN_BIN to skip the build.
# Needs xvfb-run, dbus-run-session, WebKitWebDriver and the interface's node_modules.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/first-picture/measure.mjs" "$binary"
