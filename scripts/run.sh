#!/usr/bin/env bash
# Builds and starts the window program SigmetraView.
# The console program is started with: build/console/SigmetraCon
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target SigmetraView SigmetraCon
exec build/gui/SigmetraView
