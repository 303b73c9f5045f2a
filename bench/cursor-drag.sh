#!/usr/bin/env bash
# Input-to-overlay latency of a drag over a 1400 × 500 spectrogram panel's cursor overlay, in the
# real executable's web view: pointer moves every 8 ms, each timed until the overlay's DOM shows
# it (pure logic, store and React commit; no redraw of the spectrogram image), against the
# display frame interval measured in the same page. Set VELORAN_BIN to skip the build.
# Needs xvfb-run, dbus-run-session, WebKitWebDriver and the interface's node_modules.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
binary="$("$root/bench/webview/build-app.sh")"
CURSOR_DRAG_OUT="$work" "$root/ui/node_modules/.bin/vite" build \
  -c "$root/bench/cursor-drag/vite.config.mjs" >&2
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/cursor-drag/measure.mjs" "$binary" "$work"
