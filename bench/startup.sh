#!/usr/bin/env bash
# Start-up time of the application without automation, process spawn to the first paint of its
# welcome card, against a bare WebKitGTK web view with a one-line page started in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -x build/veloran ]] || scripts/build.sh
mkdir -p bench/out
# shellcheck disable=SC2046 # pkg-config prints several flags, split on purpose
cc -O2 -Wall -Wextra -Werror -o bench/out/startup-bare-view bench/startup/bare_view.c -Icore/src \
  $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node bench/startup/measure.mjs "$PWD/build/veloran" "$PWD/bench/out/startup-bare-view"
