#!/usr/bin/env bash
# Builds the whole project a second time with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, and runs every test there.
# The first report of any sanitizer ends the test that made it, so the run
# fails on any report.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DSIGMETRA_SANITIZE=ON -DSIGMETRA_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
