#!/usr/bin/env bash
# Builds the interface and the native executables in build/ (Release).
set -euo pipefail
cd "$(dirname "$0")/.."
(cd ui && npm run build)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
