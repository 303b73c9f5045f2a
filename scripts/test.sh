#!/usr/bin/env bash
# Builds everything and runs every check: formatting and lint, the interface's unit tests, the
# core's unit tests (plain and under AddressSanitizer + UndefinedBehaviorSanitizer), the
# fuzzers for a bounded time, and the end-to-end tests against the real executable under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
export CI="${CI:-}"

step() { printf '\n==> %s\n' "$*"; }

step "Installing what is missing"
scripts/install-deps.sh

step "Formatting and lint"
mapfile -t cxx_files < <(git ls-files 'core/*.cpp' 'core/*.hpp' 'bench/*.cpp')
clang-format --dry-run -Werror "${cxx_files[@]}"
(cd ui && npx prettier --check . && npx eslint . --max-warnings 0 && npx tsc --noEmit -p .)
# The end-to-end tests and the benchmarks, with the interface's tools and formatting.
ui/node_modules/.bin/prettier --config ui/.prettierrc.json --check tests/e2e tests/packaging tools/screenshots bench
ui/node_modules/.bin/eslint --config ui/eslint.scripts.config.js --max-warnings 0 tests/e2e tests/packaging tools/screenshots bench

step "Synthetic recording generator"
/usr/bin/python3 -m unittest tools/synth/test_make_recording.py

step "Interface unit tests"
(cd ui && npx vitest run)

step "Build"
scripts/build.sh

step "Core unit tests"
(cd build && ctest --output-on-failure -j2)
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
if [[ $(id -u) -eq 0 ]]; then
  step "Permission tests as an unprivileged user (root reads every folder)"
  if "${as_nobody[@]}" test -x "$PWD/build/veloran_tests"; then
    "${as_nobody[@]}" "$PWD/build/veloran_tests" \
      --gtest_filter='*WithoutReadPermission*:*ReadOnlyFileIsNotReplaced*'
  else
    echo "The checkout is not reachable by an unprivileged user; these three stay skipped."
  fi
fi

step "Core unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVELORAN_SANITIZE=ON -DVELORAN_BUILD_APP=OFF >/dev/null
cmake --build build-sanitize -j"$(nproc)" --target veloran_tests veloran-cmd
(cd build-sanitize && ctest --output-on-failure -j2)

step "Fuzzing the WAV reader, the recorder metadata reader and the command body decoder for 75 s in all (AddressSanitizer, UndefinedBehaviorSanitizer, leaks)"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DVELORAN_FUZZ=ON -DVELORAN_BUILD_APP=OFF \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target wav_reader_fuzz recorder_metadata_fuzz command_body_fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir "$corpus/wav" "$corpus/metadata"
/usr/bin/python3 tools/fixtures/wav_fixtures.py corpus "$corpus/wav"
build-fuzz/wav_reader_fuzz -max_total_time=40 -timeout=10 -print_final_stats=1 "$corpus/wav" 2>&1 | tail -n 5
# The fixture files of the metadata tests seed it; the one above the chunk size limit would
# raise the fuzzer's input length to a megabyte, so it stays out.
/usr/bin/python3 tools/fixtures/recorder_metadata_fixtures.py "$corpus/metadata"
find "$corpus/metadata" -size +64k -delete
build-fuzz/recorder_metadata_fuzz -max_total_time=20 -timeout=10 -print_final_stats=1 \
  "$corpus/metadata" 2>&1 | tail -n 5
build-fuzz/command_body_fuzz -max_total_time=15 -timeout=10 -print_final_stats=1 2>&1 | tail -n 5

step "End-to-end tests under Xvfb"
export VELORAN_BIN="$PWD/build/veloran"
export VELORAN_CMD="$PWD/build/veloran-cmd"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node --test --test-concurrency=1 tests/e2e/

step "Install rules, desktop entry and AppStream metadata, and the Debian package"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- tests/packaging/check-package.sh build
