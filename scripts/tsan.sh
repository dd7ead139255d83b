#!/usr/bin/env bash
# Builds the Qt-free programs (engine, analysis, signal file reader,
# sigmetra, SigmetraCon and their tests) with clang's ThreadSanitizer and
# runs their tests there. The first data race or lock-order report ends the
# program that made it, so the run fails on any report.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DSIGMETRA_SANITIZE_THREAD=ON -DSIGMETRA_BUILD_GUI=OFF -DSIGMETRA_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs"

# Test programs that replace the allocation functions are not built here
# (cmake/ThreadSanitizer.cmake says why); ctest lists each as
# <program>_NOT_BUILT.
not_built=$(ctest --test-dir build-tsan -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: \(.*\)_NOT_BUILT$/\1/p')
echo "tsan: not built, for they replace operator new:" $not_built
# The tests that limit the address space (RLIMIT_AS) skip themselves here,
# for the sanitizer's runtime cannot map its memory within such a limit
# (tests/support/Sanitizers.h).
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -E "_NOT_BUILT\$"
