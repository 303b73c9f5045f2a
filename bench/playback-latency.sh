#!/usr/bin/env bash
# Space-to-first-sound latency of playback in the real executable, recorded from a private
# PulseAudio null sink: a 10 s file held in memory (media player) and a 2 GiB file streamed in
# chunks (stream player), against an audio context oscillator started in the same page and run
# (the anchor: the platform's own output latency). Set VELORAN_BIN to skip the build.
# Needs xvfb-run, dbus-run-session, WebKitWebDriver, pulseaudio, parec and Debian's NumPy.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="$("$root/bench/webview/build-app.sh")"
VELORAN_BIN="$binary" xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node "$root/bench/playback-latency/measure.mjs"
