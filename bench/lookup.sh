#!/usr/bin/env bash
# The analysis table's recording search in the real executable: 100,000 table rows naming the
# 100,000 recordings of a tree of 1,000 folders, the table's whole matching path to the grid
# drawn, against the core's lookup command alone with the same texts from the same page, same
# run. Set VELORAN_BIN to skip the build. Needs xvfb-run, dbus-run-session, WebKitWebDriver.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/lookup/measure.mjs" "$binary"
