#!/bin/bash
# sigmetra stats streamed beside dd: makes a raw file of SAMPLES signed
# 16-bit samples and a text of LINES lines in /tmp, reads each with
# `dd of=/dev/null bs=1M` and with `sigmetra stats` in the same run, and
# prints the time ratio and sigmetra's peak resident memory. The files
# are removed afterwards.
#   bench/stream_stats.sh BUILD_DIR [SAMPLES [LINES]]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [SAMPLES [LINES]]}
samples=${2:-10000000000}
lines=${3:-100000000}
sigmetra=$build/cli/sigmetra
raw=/tmp/sigmetra_stream_$$.raw
text=/tmp/sigmetra_stream_$$.txt
trap 'rm -f "$raw" "$text" /tmp/sigmetra_stream_$$.block' EXIT

# 64 MiB of random samples, repeated up to the length.
head -c $((64 << 20)) /dev/urandom >/tmp/sigmetra_stream_$$.block
bytes=$((samples * 2))
{
  left=$bytes
  while [ "$left" -gt 0 ]; do
    if [ "$left" -ge $((64 << 20)) ]; then cat /tmp/sigmetra_stream_$$.block; left=$((left - (64 << 20)));
    else head -c "$left" /tmp/sigmetra_stream_$$.block; left=0; fi
  done
} >"$raw"
awk -v n="$lines" 'BEGIN { srand(1); for (i = 0; i < n; i++) print int(rand() * 60001) - 30000 }' >"$text"

seconds() { /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1; }
measure() {
  local name=$1 file=$2
  shift 2
  local dd sig
  dd=$(seconds dd if="$file" of=/dev/null bs=1M status=none)
  sig=$(seconds "$sigmetra" stats "$@" "$file")
  awk -v n="$name" -v d="$dd" -v s="$sig" 'BEGIN {
    split(d, a, " "); split(s, b, " ");
    printf "%-34s dd %7.2f s  sigmetra %7.2f s  ratio %.2f  peak RSS %.1f MB\n", n, a[1], b[1], b[1] / a[1], b[2] / 1024 }'
}
echo "raw: $samples samples ($bytes bytes), text: $lines lines ($(stat -c %s "$text") bytes), $(nproc) cores"
measure "raw s16le" "$raw"
measure "raw s16le --filter B" "$raw" --filter B
measure "text" "$text"
measure "text --difference A-B" "$text" --difference A-B
