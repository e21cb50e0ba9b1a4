#!/usr/bin/env bash
# Measures CTest's model against one process: "ctest -jJOBS" over a module of N discovered cases
# (one vorn-console process per case), one vorn-console run of the same module, and, for CTest's
# own share, "ctest -jJOBS" over N tests that run "true"; all with hyperfine. Prints them and the
# ratio of the first to the second times N / JOBS.
# usage: bench/ctest.sh [N] [JOBS] [RUNS]   (defaults 1000, 8, 5)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
n="${1:-1000}"
jobs="${2:-8}"
runs="${3:-5}"
build="$root/build/bench-rel"
work="$root/build/bench-ctest"
for tool in hyperfine python3 ctest; do
  command -v "$tool" >/dev/null || { echo "ctest.sh: $tool is missing" >&2; exit 2; }
done
(cd "$root" && cmake --preset release -B "$build" -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_EXAMPLES=OFF \
  >/dev/null)
cmake --build "$build" -j8 >/dev/null
rm -rf "$work"
cmake --install "$build" --prefix "$work/stage" >/dev/null
python3 "$root/bench/generate.py" vorn "$n" "$work/suite"
cmake -S "$root/bench/ctest" -B "$work/project" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$work/stage" -DSUITE_DIR="$work/suite" >/dev/null
cmake --build "$work/project" -j8 >/dev/null
count="$(cd "$work/project" && ctest -N | sed -n 's/^Total Tests: //p')"
[ "$count" = "$n" ] || { echo "ctest.sh: $count tests discovered, not $n" >&2; exit 1; }

# CTest's floor: as many tests that do nothing.
mkdir -p "$work/floor"
true_program="$(command -v true)"
{
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(VornBenchCTestFloor NONE)\nenable_testing()\n'
  for i in $(seq "$n"); do printf 'add_test(NAME t%d COMMAND %s)\n' "$i" "$true_program"; done
} > "$work/floor/CMakeLists.txt"
cmake -S "$work/floor" -B "$work/floor/build" >/dev/null
hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$work/floor.json" \
  "ctest --test-dir $work/floor/build -j$jobs --quiet" >/dev/null

module="$(ls "$work/project"/libSuite.* | head -n 1)"
hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$work/ctest.json" \
  "ctest --test-dir $work/project -j$jobs --quiet" >/dev/null
hyperfine -N --style none --warmup 1 --runs "$runs" --output "$work/run.txt" \
  --export-json "$work/one.json" "$work/stage/bin/vorn-console --module $module test.run" >/dev/null
python3 - "$work/ctest.json" "$work/one.json" "$work/floor.json" "$n" "$jobs" <<'PY'
import json, statistics, sys
median = lambda path: statistics.median(json.load(open(path))["results"][0]["times"])
ctest, one, floor = median(sys.argv[1]), median(sys.argv[2]), median(sys.argv[3])
n, jobs = int(sys.argv[4]), int(sys.argv[5])
print("ctest -j%d over %d discovered cases: %.3f s" % (jobs, n, ctest))
print("one vorn-console run of the module: %.4f s; times %d / %d: %.3f s" % (one, n, jobs, one * n / jobs))
print("ratio: %.2f" % (ctest / (one * n / jobs)))
print("ctest -j%d over %d tests that run true: %.3f s (ratio %.2f)"
      % (jobs, n, floor, floor / (one * n / jobs)))
PY
