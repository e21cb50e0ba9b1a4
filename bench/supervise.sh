#!/usr/bin/env bash
# What a supervised run costs against --no-supervise: the wall time and the instructions of both
# processes of a full run of N trivial cases (10^5 unless given), and the wall time of a run of a
# one-case module (the start-up). Usage: bench/supervise.sh [N] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench-rel"
work="$root/build/bench-suites"
n="${1:-100000}"
runs="${2:-15}"
# shellcheck source=bench/pinning.sh
. "$root/bench/pinning.sh"
bench_require supervise.sh hyperfine taskset valgrind make g++ python3
# The CPU the runs are pinned to.
cpu="$(bench_cpu supervise.sh)"
(cd "$root" && cmake --preset release -B "$build" -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_EXAMPLES=OFF \
  >/dev/null)
cmake --build "$build" -j8 --target vorn-console >/dev/null
includes="-I$root/include -I$root/host/tessil/include -I$root/host/VornFoundation/include"
for size in "$n" 1; do
  python3 "$root/bench/generate.py" vorn "$size" "$work/vorn-$size"
  make -s -j8 -C "$work/vorn-$size" "CPPFLAGS=$includes" \
    "LDFLAGS=-L$build/lib -Wl,-rpath,$build/lib" \
    "LDLIBS=-lVornUnitTesting -ltessil -lVornFoundation"
done
console="$build/bin/vorn-console"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Both processes on one CPU: the supervisor's work is paid in the same wall time.
wall() {  # NAME SIZE RUNS OPTION...
  local name="$1" size="$2" count="$3"
  shift 3
  hyperfine -N --warmup 2 --runs "$count" --output "$scratch/out.txt" --export-json "$scratch/$name.json" \
    "taskset -c $cpu $console $* --module $work/vorn-$size/suite.so test.run" >/dev/null
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.3f %.3f" % (r["median"]*1e3, r["stddev"]*1e3))' "$scratch/$name.json"
}

# Every process of the run: callgrind follows the fork and writes one file per process. A forked
# worker starts with a copy of the counts its parent had, so the parent dumps (and zeroes) them
# just before it forks: the start-up before the fork is counted once, as it runs once.
instructions() {  # SIZE OPTION...
  local size="$1"
  shift
  rm -f "$scratch"/cg.*
  valgrind --tool=callgrind --dump-before=fork --callgrind-out-file="$scratch/cg.%p" \
    "$console" "$@" --module "$work/vorn-$size/suite.so" test.run >/dev/null 2>"$scratch/vg.txt"
  cat "$scratch"/cg.* | awk '/^summary:/ { total += $2 } END { print total }'
}

echo "full run of $n trivial cases, median of $runs runs, pinned to CPU $cpu (wall ms, stddev ms):"
echo "  --no-supervise: $(wall plain "$n" "$runs" --no-supervise)"
echo "  supervised:     $(wall supervised "$n" "$runs")"
plain=$(instructions "$n" --no-supervise)
supervised=$(instructions "$n")
echo "instructions, both processes: --no-supervise $plain, supervised $supervised" \
  "($(python3 -c "print('%+.2f%%' % (($supervised / $plain - 1) * 100))"))"
echo "one-case module, median of $((runs * 4)) runs (wall ms, stddev ms):"
echo "  --no-supervise: $(wall plain1 1 $((runs * 4)) --no-supervise)"
echo "  supervised:     $(wall supervised1 1 $((runs * 4)))"
