#!/usr/bin/env bash
# Every C++ file follows the repository's .clang-format.
set -euo pipefail
cd "$1"
if ! command -v clang-format > /dev/null; then
  echo "skipped: clang-format is not installed"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
# The files that git knows; outside a checkout (a copy or an unpacked archive), every one there.
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h'
else
  find . \( -name build\* -o -name node_modules \) -prune -o \( -name '*.cpp' -o -name '*.h' \) \
    -print0
fi | xargs -0 clang-format --dry-run -Werror
echo "clang-format clean"
