#!/usr/bin/env bash
# Builds Veloran's Debian package in one command: build/veloran_<version>_<architecture>.deb,
# which `apt-get install ./build/veloran_*.deb` installs with its dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
(cd build && cpack -G DEB >/dev/null)
ls build/veloran_*.deb
