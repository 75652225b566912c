#!/usr/bin/env bash
# A skipped test's reason may hold any character: a scratch project adds one whose reason holds
# quotes, a parenthesis, a dollar and a semicolon, and CTest must count it as skipped and show
# the reason as written.  usage: check_skipped_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
reason="it's \"odd\" (really) \$HOME; exit 1"
cat > "$scratch/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(scratch NONE)
enable_testing()
function(mkdrive_left_out)
endfunction()
include("$source_dir/tests/cmake/skipped_test.cmake")
add_skipped_test(odd [=[$reason]=])
CMAKE
cmake -S "$scratch" -B "$scratch/build" > /dev/null
status=0
output=$(ctest --test-dir "$scratch/build" -V 2>&1) || status=$?
grep -qF "skipped odd: $reason" <<< "$output" || { echo "reason not shown as written:"; echo "$output"; exit 1; }
grep -q "odd .*(Skipped)" <<< "$output" || { echo "not counted as skipped:"; echo "$output"; exit 1; }
[ "$status" = 0 ] || { echo "ctest failed:"; echo "$output"; exit 1; }
echo "the reason shows as written and the test counts as skipped: $reason"
