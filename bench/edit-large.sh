#!/usr/bin/env bash
# Editing a 2 GiB 16-bit mono 384 kHz recording in the real executable (EDIT_SECONDS gives a
# shorter one): cut one second and paste it 1,000 s further on (time, audio read through the
# bridge, resident memory), against the same edits on a 10 s file; then Save as of the edited
# file through the save dialog (a fake portal answers it) against `cp` of the same file in the
# same run, with the peak resident memory of all the application's processes during the save.
# The recording is written once under bench/out/recordings. Set VELORAN_BIN to skip the build.
# Needs xvfb-run, dbus-run-session, WebKitWebDriver, python3-gi and Debian's NumPy.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/edit-large/measure.mjs" "$binary"
