#!/usr/bin/env bash
# Builds the benchmarks and runs them all: the engine's Measure, the window's
# redraw and the loading of signal files. Extra arguments go to every
# benchmark program (for example --benchmark_filter=Measure).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-release -j "$(nproc)"
status=0
for program in $(find build-release/bench -mindepth 2 -maxdepth 2 -type f -executable | sort); do
  echo "== $program"
  QT_QPA_PLATFORM=offscreen "$program" "$@" || status=1
done
exit $status
