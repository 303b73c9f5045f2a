#!/usr/bin/env bash
# Prints the path of a Release veloran executable for the web-view benchmarks: $VELORAN_BIN when
# set, otherwise one built (interface and core) under bench/out/app, apart from build/ and ui/dist.
# The interface is built in benchmark mode, which adds the page's probes (the first-picture floor);
# an executable given through $VELORAN_BIN has them only when its interface was built that way.
set -euo pipefail

if [[ -n "${VELORAN_BIN:-}" ]]; then
  echo "$VELORAN_BIN"
  exit 0
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/bench/out/app"
(cd "$root/ui" && node_modules/.bin/vite build --mode bench --outDir "$out/dist" --emptyOutDir --logLevel warn) >&2
cmake -S "$root" -B "$out/build" -DCMAKE_BUILD_TYPE=Release -DVELORAN_UI_DIST="$out/dist" >/dev/null
cmake --build "$out/build" -j2 --target veloran veloran-cmd >/dev/null
echo "$out/build/veloran"
