#!/usr/bin/env bash
# Installs what building, running and testing Veloran needs on Debian 12, when missing:
# Debian packages through apt, the interface's npm packages through npm ci.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake g++ pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libbrotli-dev
  nlohmann-json3-dev libgtest-dev clang clang-format libclang-rt-14-dev nodejs npm
  # run time
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good xdg-utils
  # the web view's sound reaches the desktop's sound server through GStreamer's PulseAudio sink
  gstreamer1.0-pulseaudio
  # tests
  xvfb xauth dbus dbus-x11 webkit2gtk-driver python3-gi gir1.2-gtk-3.0 xdotool openssl
  pulseaudio pulseaudio-utils
  # references for tests and benchmarks
  python3-numpy python3-scipy python3-pil sox libsndfile1-dev libfftw3-dev
  # printed documents are read back with pdfinfo, pdfimages and pdftotext
  poppler-utils
  # the Debian package (CPack reads run-time dependencies with dpkg-shlibdeps) and the checks
  # of the installed desktop entry and AppStream metadata
  dpkg-dev file desktop-file-utils appstream
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# Node.js and npm may come from outside Debian on some machines; keep those.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for package in "${missing[@]}"; do
    [[ "$package" == nodejs || "$package" == npm ]] || filtered+=("$package")
  done
  missing=("${filtered[@]}")
fi
if ((${#missing[@]} > 0)); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [[ ! -d ui/node_modules ]] || [[ ui/package-lock.json -nt ui/node_modules/.package-lock.json ]]; then
  (cd ui && npm ci --no-audit --no-fund)
fi
