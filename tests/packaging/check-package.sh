#!/usr/bin/env bash
# Checks what installing Veloran lays down. The install rules, into a scratch root under another
# prefix: every file in place and nothing outside the prefix, the desktop entry and the AppStream
# metadata valid as installed, each icon the size its folder names. Then the Debian package: its
# declared dependencies, its files (listed), unpacked into a scratch root whose executable is
# launched. As root in CI the package is also installed with apt, started through its desktop
# entry's command, and removed.
# Usage: tests/packaging/check-package.sh [BUILD_DIR]   (run under xvfb-run and dbus-run-session)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
scratch=$(mktemp -d)
installed_with_apt=false
cleanup() {
  if $installed_with_apt; then apt-get remove -y veloran >/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

app_id=org.veloran.desktop
desktop_entry=share/applications/$app_id.desktop
metainfo=share/metainfo/$app_id.metainfo.xml
icon_sizes=(16 24 32 48 64 128 256 512)

echo "--- cmake --install into a scratch root, prefix /opt/veloran"
DESTDIR="$scratch/install" cmake --install "$build" --prefix /opt/veloran >/dev/null
root=$scratch/install/opt/veloran
expected=(bin/veloran bin/veloran-cmd "$desktop_entry" "$metainfo")
for size in "${icon_sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  [[ -f "$root/$file" ]] || fail "not installed: $file"
done
outside=$(find "$scratch/install" -mindepth 1 -not -path "$scratch/install/opt" \
  -not -path "$root" -not -path "$root/*")
[[ -z "$outside" ]] || fail "installed outside the prefix: $outside"

desktop-file-validate "$root/$desktop_entry"
appstreamcli validate --no-net "$root/$metainfo"

# Each icon is a PNG of the size its folder names.
/usr/bin/python3 - "$root/share/icons/hicolor" "$app_id" "${icon_sizes[@]}" <<'PY'
import struct, sys
theme, app_id, sizes = sys.argv[1], sys.argv[2], sys.argv[3:]
for size in map(int, sizes):
    path = f"{theme}/{size}x{size}/apps/{app_id}.png"
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"FAIL: {path} is not a PNG")
    width, height = struct.unpack(">II", head[16:24])
    if (width, height) != (size, size):
        sys.exit(f"FAIL: {path} is {width}x{height}")
PY

# The desktop entry starts the installed executable; the newest release is the one it reports.
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/$desktop_entry")
[[ -x "$root/bin/$exec_program" ]] || fail "the desktop entry runs '$exec_program', not installed"
version=$("$root/bin/veloran" --version)
newest=$(grep -o -m1 '<release version="[^"]*"' "$root/$metainfo" | cut -d'"' -f2)
[[ "$newest" == "$version" ]] || fail "newest release $newest, executable $version"

echo "--- Debian package"
rm -f "$build"/veloran_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/veloran_*.deb)
deb=${debs[0]}
depends=$(dpkg-deb -f "$deb" Depends)
for package in libwebkit2gtk-4.1-0 libgtk-3-0 libsoup-3.0-0 gstreamer1.0-plugins-base \
  gstreamer1.0-plugins-good xdg-utils; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "the package does not depend on $package: $depends"
done
echo "$(basename "$deb"): version $(dpkg-deb -f "$deb" Version), depends on $depends"
dpkg-deb -c "$deb" | awk '{ print $6 }'
dpkg -x "$deb" "$scratch/unpacked"
for file in "${expected[@]}"; do
  [[ -f "$scratch/unpacked/usr/$file" ]] || fail "not in the package: usr/$file"
done

echo "--- the unpacked executable shows the welcome card"
VELORAN_BIN="$scratch/unpacked/usr/bin/veloran" \
  node --test tests/packaging/installed-app.test.mjs

if [[ $(id -u) -eq 0 && "${CI:-}" == true ]]; then
  echo "--- apt installs the package, its desktop entry starts it, apt removes it"
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb" >/dev/null
  installed_with_apt=true
  # The package's triggers list the entry for WAV files: file managers offer "Open with Veloran".
  for type in audio/x-wav audio/wav audio/vnd.wave; do
    grep -q "^$type=.*$app_id.desktop" /usr/share/applications/mimeinfo.cache ||
      fail "the desktop database does not offer Veloran for $type"
  done
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "/usr/$desktop_entry")
  VELORAN_BIN=$(command -v "$program") node --test tests/packaging/installed-app.test.mjs
  apt-get remove -y veloran >/dev/null
  installed_with_apt=false
  [[ ! -e /usr/bin/veloran ]] || fail "/usr/bin/veloran is still there after removal"
fi
