#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each on its corpus for a bounded time.
#   scripts/fuzz.sh            about a minute per target (what CI runs)
#   scripts/fuzz.sh 3600       an hour per target
# New inputs that libFuzzer finds go to build-fuzz/corpus-work/, never into
# the committed seed corpora; a crash fails the run and leaves its input in
# build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/setup.sh
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSIGMETRA_BUILD_FUZZ=ON -DSIGMETRA_SANITIZE=ON -DSIGMETRA_BUILD_GUI=OFF -DSIGMETRA_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$(nproc)" --target sigmetra_fuzzers
mkdir -p build-fuzz/crashes
status=0
for program in $(find build-fuzz/fuzz -mindepth 2 -maxdepth 2 -type f -executable -name 'fuzz_*' | sort); do
  name=$(basename "$program")
  module=$(basename "$(dirname "$program")")
  seeds=fuzz/$module/corpus/${name#fuzz_}
  [ -d "$seeds" ] || seeds=fuzz/$module/corpus
  work=build-fuzz/corpus-work/$name
  mkdir -p "$work"
  echo "== $name for ${seconds}s (seeds: $seeds)"
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix=build-fuzz/crashes/"$name"- -print_final_stats=1 "$work" "$seeds" \
        2>&1 | tail -n 25; then
    status=1
  fi
done
exit $status
