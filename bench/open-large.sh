#!/usr/bin/env bash
# Opening a 2 GiB 16-bit mono 384 kHz recording in the real executable, against a bare read of the
# same 2,000,000 frames through veloran-cmd in the same run, with the resident memory of the
# process tree before the open and while the file is open. The recording is written once under
# bench/out/recordings (about 6 minutes). Set VELORAN_BIN (and VELORAN_CMD) to skip the build.
# Needs xvfb-run, dbus-run-session, WebKitWebDriver and the interface's node_modules.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
command="${VELORAN_CMD:-$(dirname "$binary")/veloran-cmd}"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/open-large/measure.mjs" "$binary" "$command"
