#!/usr/bin/env bash
# Start-up time of the application: process start to first paint of index.html.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -x build/veloran ]] || scripts/build.sh
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/startup/measure.mjs "$PWD/build/veloran"
