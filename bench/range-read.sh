#!/usr/bin/env bash
# Range-read benchmark: builds the core and veloran-cmd in Release under bench/out/, makes
# 2,000,000-frame files (16-bit stereo, 24-bit mono, 32-bit float mono) with sox once, warms
# the page cache and prints our times against libsndfile and a bare pread from the same run.
# Usage: bench/range-read.sh [repetitions]   (needs cmake, g++, sox, libsndfile1-dev)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/bench/out/range-read"
build="$out/build"
repetitions="${1:-15}"
mkdir -p "$out"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELORAN_BUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target veloran_core veloran-cmd >/dev/null

bench="$out/range_read_bench"
source_file="$root/bench/range-read/range_read_bench.cpp"
if [[ ! -x "$bench" || "$source_file" -nt "$bench" || "$build/libveloran_core.a" -nt "$bench" ]]; then
  # shellcheck disable=SC2046  # pkg-config prints several flags on purpose
  g++ -std=c++20 -O3 -DNDEBUG -Wall -Wextra -Wpedantic -Werror \
    -I"$root/core/include" -I"$root/core/src" "$source_file" "$build/libveloran_core.a" \
    $(pkg-config --cflags --libs gio-2.0 gio-unix-2.0 libsoup-3.0 libbrotlienc libbrotlidec sndfile) \
    -o "$bench"
fi

make_file() {  # name, channels, sox encoding options
  local file="$out/$1.wav"
  if [[ ! -f "$file" ]]; then
    sox -D -r 384000 -c "$2" -n -r 384000 -c "$2" "${@:3}" "$file" \
      synth 2000000s whitenoise gain -6 2>/dev/null
  fi
}
make_file s16_stereo 2 -e signed-integer -b 16
make_file s24_mono 1 -e signed-integer -b 24
make_file f32_mono 1 -e floating-point -b 32

files=("$out/s16_stereo.wav" "$out/s24_mono.wav" "$out/f32_mono.wav")
cat "${files[@]}" >/dev/null
"$bench" "$build/veloran-cmd" "$repetitions" "${files[@]}"
