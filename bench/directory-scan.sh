#!/usr/bin/env bash
# Directory-scan benchmark: builds the core in Release under bench/out/, makes a tree of
# 100,000 empty files in 1,000 folders (half .wav) once, and prints the medians of the
# explorer tree and of the recording lookup (10,000 names) against `find -iname '*.wav'`
# on the same tree, warm cache, same run.
# Usage: bench/directory-scan.sh [repetitions]   (needs cmake, g++, find)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/bench/out/directory-scan"
build="$out/build"
repetitions="${1:-9}"
mkdir -p "$out"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELORAN_BUILD_APP=OFF >/dev/null
cmake --build "$build" -j2 --target veloran_core >/dev/null

bench="$out/directory_scan_bench"
source_file="$root/bench/directory-scan/directory_scan_bench.cpp"
if [[ ! -x "$bench" || "$source_file" -nt "$bench" || "$build/libveloran_core.a" -nt "$bench" ]]; then
  # shellcheck disable=SC2046  # pkg-config prints several flags on purpose
  g++ -std=c++20 -O3 -DNDEBUG -Wall -Wextra -Wpedantic -Werror \
    -I"$root/core/include" -I"$root/core/src" "$source_file" "$build/libveloran_core.a" \
    $(pkg-config --cflags --libs gio-2.0 gio-unix-2.0 libsoup-3.0 libbrotlienc libbrotlidec) \
    -o "$bench"
fi

"$bench" "$out/tree" "$repetitions"
