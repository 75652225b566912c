#!/usr/bin/env bash
# Every C++ file follows the repository's .clang-format.
set -euo pipefail
cd "$1"
if ! command -v clang-format > /dev/null; then
  echo "skipped: clang-format is not installed"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "clang-format clean"
