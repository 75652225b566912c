#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, starting from the
# seed corpus in fuzz/corpus. Any finding fails the run; its input is kept in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}

# Debian installs clang under its versioned name too; libFuzzer's runtime comes with
# libclang-rt-14-dev.
clang=""
for candidate in clang clang-14; do
  if command -v "$candidate" > /dev/null && command -v "${candidate/clang/clang++}" > /dev/null; then
    clang=$candidate
    break
  fi
done
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if [ -z "$clang" ] || ! echo "$probe" |
    "${clang/clang/clang++}" -fsanitize=fuzzer -x c++ - -o /dev/null 2> /dev/null; then
  echo "fuzzing needs clang with libFuzzer: sudo apt-get install clang libclang-rt-14-dev"
  exit 1
fi

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER="$clang" -DCMAKE_CXX_COMPILER="${clang/clang/clang++}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMKDRIVE_FUZZ=ON -DMKDRIVE_TESTS=OFF > /dev/null
cmake --build build-fuzz -j "$(nproc)" --target command_tail_fuzzer console_fuzzer

mkdir -p build-fuzz/findings
for target in command_tail console; do
  work=$(mktemp -d)
  echo "fuzzing $target for ${seconds}s"
  status=0
  build-fuzz/fuzz/${target}_fuzzer -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/${target}- "$work" fuzz/corpus/$target \
    > build-fuzz/${target}.log 2>&1 || status=$?
  grep -E '^(Done|stat::number_of_executed_units|==[0-9]+==|SUMMARY)' build-fuzz/${target}.log || true
  rm -rf "$work"
  if [ "$status" -ne 0 ]; then
    tail -n 40 build-fuzz/${target}.log
    echo "the $target fuzzer found a fault; its input is in build-fuzz/findings/"
    exit 1
  fi
done
echo "no findings"
