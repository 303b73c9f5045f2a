#!/usr/bin/env bash
# Underruns of the stream player: 60 s of a 2 GiB 384 kHz recording played slowed ten times by
# time expansion, recorded from a private PulseAudio null sink, once while the view pans every
# 100 ms and once untouched (the anchor), counting the silent stretches in what should be one
# continuous tone, beside a bare oscillator in the same page (what the web view's audio path loses
# by itself). Set VELORAN_BIN to skip the build; PLAYBACK_SECONDS shortens the runs.
# Needs xvfb-run, dbus-run-session, WebKitWebDriver, pulseaudio, parec and Debian's NumPy.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
VELORAN_BIN="$binary" xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/playback-underruns/measure.mjs"
