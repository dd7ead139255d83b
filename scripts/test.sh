#!/usr/bin/env bash
# Builds everything and runs every test: the set-up, the format check, a
# release build with all tests, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer when scripts/sanitize.sh is present, and the
# Qt-free programs' tests under ThreadSanitizer when scripts/tsan.sh is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/format.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"
if [ -f scripts/sanitize.sh ]; then
  bash scripts/sanitize.sh
fi
if [ -f scripts/tsan.sh ]; then
  bash scripts/tsan.sh
fi
