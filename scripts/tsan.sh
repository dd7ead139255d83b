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
# Test programs left out of this run (each is the label of its tests), and
# why:
left_out_programs=(
  # It runs sigmetra under address-space limits (RLIMIT_AS), within which
  # the sanitizer's runtime cannot map its shadow memory and allocator.
  sigmetra_cli_limit_tests
)
# Single tests left out of this run (a pattern of their names), and why:
left_out_tests=(
  # It computes statistics in child processes under address-space limits
  # (RLIMIT_AS), within which the sanitizer's runtime cannot map memory.
  'TraceStatistics\.ThreadsThatCannotBeHadChangeNothing'
)
echo "tsan: left out, for they limit the address space: ${left_out_programs[*]} ${left_out_tests[*]}"
programs="$(IFS='|'; echo "${left_out_programs[*]}")"
tests="$(IFS='|'; echo "${left_out_tests[*]}")"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
  -LE "^(${programs})\$" -E "(_NOT_BUILT|^(${tests}))\$"
