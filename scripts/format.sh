#!/usr/bin/env bash
# Checks that every C++ file of the repository is formatted as .clang-format
# says; with --fix, formats them in place. Skipped (with a message) where
# clang-format is not installed; scripts/setup.sh installs it.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "format: clang-format is not installed; skipping the format check"
  exit 0
fi
mapfile -t files < <(git ls-files '*.h' '*.cpp')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "format: the files above differ from .clang-format; scripts/format.sh --fix formats them" >&2
  exit 1
fi
echo "format: ${#files[@]} files formatted as .clang-format says"
