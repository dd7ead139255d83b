#!/usr/bin/env bash
# Installs every Debian package that building, running, testing, benchmarking
# and fuzzing Sigmetra needs. This is the one place where packages are named.
# Runs as root, or through sudo for a user; does nothing when all are present.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # the format check
  clang-format
  # tests and benchmarks (Eigen: an FFT the spectrum's library is measured against)
  libgtest-dev libgmock-dev libbenchmark-dev python3-numpy libeigen3-dev
  # the window: Qt 6 Widgets, its tools (moc, rcc) and the stand-in for its
  # gothic face (monospaced, a plain zero, a true bold)
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-morisawa-bizud-gothic
  # saving the picture as SVG; reading sound files (and quietening their MPEG decoder)
  qt6-svg-dev libsndfile1-dev libmpg123-dev
  # the FFT libraries bench_fft measures beside the spectrum's own transform
  libkissfft-dev
  # a virtual display, input and screenshots for the desktop check
  xvfb xauth x11-apps xdotool imagemagick
  # installing and packaging: validators, dpkg-shlibdeps, lintian
  desktop-file-utils appstream dpkg-dev file lintian
  # sanitizers and fuzzing; watching a run's file system calls
  clang libclang-rt-14-dev strace
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
