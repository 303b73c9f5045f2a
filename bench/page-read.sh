#!/usr/bin/env bash
# Reading 2,000,000 frames of 16-bit stereo, 24-bit mono and float mono into the page as channel
# arrays, on the fast command path and on the fallback, against the core's read of the same
# frames inside a process, in the same run. Set VELORAN_BIN to skip the build (its build folder
# must hold libveloran_core.a). Needs xvfb-run, dbus-run-session, WebKitWebDriver, the
# interface's node_modules and Debian's python3-numpy (the recordings are written once).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
build="$(dirname "$binary")"
anchor="$root/bench/out/page-read/core_read"
source_file="$root/bench/page-read/core_read.cpp"
mkdir -p "$(dirname "$anchor")"
if [[ ! -x "$anchor" || "$source_file" -nt "$anchor" || "$build/libveloran_core.a" -nt "$anchor" ]]; then
  # shellcheck disable=SC2046  # pkg-config prints several flags on purpose
  g++ -std=c++20 -O2 -DNDEBUG -Wall -Wextra -Wpedantic -Werror \
    -I"$root/core/include" -I"$root/core/src" "$source_file" "$build/libveloran_core.a" \
    $(pkg-config --cflags --libs gio-2.0 gio-unix-2.0 libsoup-3.0 libbrotlienc libbrotlidec) \
    -o "$anchor"
fi
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/page-read/measure.mjs" "$binary" "$anchor"
