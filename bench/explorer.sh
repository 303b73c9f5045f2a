#!/usr/bin/env bash
# Explorer benchmark in the real executable: a tree of 100,000 WAV names in 1,000 folders
# answered by a fake folder dialog. Prints the time from the dialog's answer to the first rows
# drawn against the core's tree command alone (same run), the 95th percentile of one search
# keystroke to its rows drawn against the same keys in a bare field (same run), and the most row elements in the page while scrolling the list.
# Set VELORAN_BIN to skip the build. Needs xvfb-run, dbus-run-session, WebKitWebDriver.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/explorer/measure.mjs" "$binary"
