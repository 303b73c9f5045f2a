#!/usr/bin/env bash
# The analysis table at 100,000 rows in the real executable: importing a 6-column CSV of about
# 8 MB (Import pressed to grid drawn) and saving it, each against Python's csv module reading and
# writing the same file in the same run; a two-column sort and a filter change against the same
# sort with Intl.Collator over plain arrays; scrolling frame times and keystroke-to-cell latency
# against plain rows written straight into the page. Set VELORAN_BIN to skip the build.
# Needs xvfb-run, dbus-run-session, WebKitWebDriver, /usr/bin/python3 and the interface's node_modules.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/table-csv/measure.mjs" "$binary"
