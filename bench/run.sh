#!/usr/bin/env bash
# Times mkdrive against the floor (bare 64-byte writes) and dd, on one disk in one run, and
# prints medians, ratios, throughput, peak memory and heap allocations.
#   bash bench/run.sh           sizes 1, 4, 16 and 64 MiB, 10 runs each after a warm-up
#   bash bench/run.sh --quick   sizes 1 and 2 MiB, 3 runs each: proves that it works
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=(1 4 16 64)
runs=10
if [ "${1:-}" = --quick ]; then
  sizes=(1 2)
  runs=3
fi

cmake -S . -B build > /dev/null
cmake --build build -j "$(nproc)" --target mkdrive mkdrive_floor mkdrive_pty_wrapper > /dev/null
tool=$PWD/build/mkdrive
bytes_counter=$PWD/bench/terminal_bytes.py
on_terminal=$PWD/build/bench/mkdrive_pty_wrapper
floor=$PWD/build/bench/mkdrive_floor
work=$(mktemp -d -p "$PWD/build" bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

# mkdrive is timed twice side by side: with no terminal (plain lines to standard output, which
# is discarded) and on a pseudo-terminal, where it draws its progress line. Both go through one small wrapper, so that both pay the same start.
# The two mkdrive cases run once at the start and again at the end, and each one's times are
# taken together, so that the disk's drift during a run does not favour either.
echo "== timing ${sizes[*]} MiB, $runs runs each of mkdrive and of the commands it is measured against"
for size in "${sizes[@]}"; do
  echo "   $size MiB"
  cases=(-n mkdrive "$on_terminal --no-terminal $tool drive $size"
         -n mkdrive-terminal "$on_terminal $tool drive $size")
  hyperfine --shell=none --warmup 1 --runs $runs --style none --prepare "rm -f drive.adf" \
    --export-json "times-$size.json" "${cases[@]}" \
    -n floor "$floor drive.adf $size" \
    -n dd-bs64 "dd if=/dev/zero of=drive.adf bs=64 count=$((size * 16384)) status=none" \
    -n dd-bs1M "dd if=/dev/zero of=drive.adf bs=1M count=$size status=none" \
    "${cases[@]}" > /dev/null || { echo "hyperfine failed at $size MiB"; exit 1; }
  for name in mkdrive floor; do
    command=("$tool" drive "$size")
    [ "$name" = floor ] && command=("$floor" drive.adf "$size")
    setsid -w /usr/bin/time -f %M -o "memory-$name-$size" "${command[@]}" > /dev/null
  done
done

# Instructions, which unlike times do not depend on what else the machine is doing: what the
# progress line costs, with and without a terminal, at the largest size.
counted=${sizes[-1]}
echo "== counting instructions and allocations (valgrind, $counted MiB)"
$on_terminal valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file=count-terminal \
  "$tool" drive "$counted"
$on_terminal --no-terminal valgrind --tool=callgrind --callgrind-out-file=/dev/null \
  --log-file=count-plain "$tool" drive "$counted"
for name in mkdrive floor; do
  command=("$tool" drive 1)
  [ "$name" = floor ] && command=("$floor" drive.adf 1)
  setsid -w valgrind "${command[@]}" 2>&1 >/dev/null |
    sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p' | tr -d , > "allocs-$name"
done

python3 - "${sizes[@]}" <<'PYTHON'
import json
import statistics
import sys

sizes = [int(s) for s in sys.argv[1:]]
print(f"{'MiB':>4} {'mkdrive':>10} {'terminal':>10} {'floor':>10} {'dd bs=64':>10} {'dd bs=1M':>10}"
      f" {'/plain':>7} {'/floor':>7} {'/bs64':>6} {'/bs1M':>6} {'MiB/s':>7} {'peak KiB':>9}"
      f" {'floor KiB':>9}")
for size in sizes:
    with open(f"times-{size}.json") as f:
        times = {}
        for result in json.load(f)["results"]:
            times.setdefault(result["command"], []).extend(result["times"])
    median = {name: statistics.median(runs) for name, runs in times.items()}
    memory = {n: int(open(f"memory-{n}-{size}").read()) for n in ("mkdrive", "floor")}
    m = median["mkdrive"]
    t = median["mkdrive-terminal"]
    shown = f"{t * 1000:>8.1f}ms"
    ratio = f"{t / m:>7.3f}"
    print(f"{size:>4} {m * 1000:>8.1f}ms {shown} {median['floor'] * 1000:>8.1f}ms"
          f" {median['dd-bs64'] * 1000:>8.1f}ms {median['dd-bs1M'] * 1000:>8.1f}ms"
          f" {ratio} {m / median['floor']:>7.3f} {m / median['dd-bs64']:>6.3f}"
          f" {m / median['dd-bs1M']:>6.2f} {size / m:>7.1f}"
          f" {memory['mkdrive']:>9} {memory['floor']:>9}")
print("mkdrive: with no terminal; terminal: on an 80 x 25 pseudo-terminal, drawing its"
      " progress line;"
      " floor: a C program of bare 64-byte writes, the least that one write per record can"
      " cost; dd bs=64 and dd bs=1M: dd writing zeros in 64-byte and 1 MiB blocks (medians)")
print("/plain: terminal over mkdrive; /floor, /bs64, /bs1M: mkdrive over each; MiB/s: mkdrive's"
      " throughput; peak KiB: the largest resident set of mkdrive and of the floor")
def instructions(name):
    for line in open(f"count-{name}"):
        if "Collected :" in line:
            return int(line.split(":")[-1])


counted = sizes[-1]
plain, on_terminal = instructions("plain"), instructions("terminal")
print(f"user-space instructions (callgrind, {counted} MiB): mkdrive {plain:,}, on a terminal"
      f" {on_terminal:,} ({on_terminal - plain:+,}, {on_terminal / plain - 1:+.2%})")
allocs = {n: open(f"allocs-{n}").read().strip() for n in ("mkdrive", "floor")}
print(f"heap allocations (valgrind, 1 MiB): mkdrive {allocs['mkdrive']}, floor {allocs['floor']}")
PYTHON
python3 "$bytes_counter" "$tool" drive 1
