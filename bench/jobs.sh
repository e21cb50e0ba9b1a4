#!/usr/bin/env bash
# Measures vorn-console --jobs with hyperfine: N cases that each busy-wait 1 ms, serially and with
# --jobs JOBS; BIG trivial cases, serially and with --jobs JOBS; and N trivial cases with --jobs
# JOBS against "ctest -jJOBS" over the same cases discovered as CTest tests. Prints the medians and
# their ratios.
# usage: bench/jobs.sh [N] [BIG] [JOBS] [RUNS]   (defaults 1000, 100000, 8, 5)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
n="${1:-1000}"
big="${2:-100000}"
jobs="${3:-8}"
runs="${4:-5}"
build="$root/build/bench-rel"
work="$root/build/bench-jobs"
for tool in hyperfine python3 ctest make g++; do
  command -v "$tool" >/dev/null || { echo "jobs.sh: $tool is missing" >&2; exit 2; }
done
(cd "$root" && cmake --preset release -B "$build" -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_EXAMPLES=OFF \
  >/dev/null)
cmake --build "$build" -j8 >/dev/null
rm -rf "$work/stage" "$work/project"
cmake --install "$build" --prefix "$work/stage" >/dev/null
console="$work/stage/bin/vorn-console"
flags=(CPPFLAGS="-I$root/include -I$root/host/tessil/include -I$root/host/VornFoundation/include"
       LDFLAGS="-L$build/lib -Wl,-rpath,$build/lib"
       LDLIBS="-lVornUnitTesting -ltessil -lVornFoundation")
suite() {  # suite NAME N [generate.py options]: builds the module NAME/suite.so
  local name="$1" count="$2"
  shift 2
  python3 "$root/bench/generate.py" vorn "$count" "$work/$name" "$@"
  make -s -j8 -C "$work/$name" "${flags[@]}"
}
suite busy "$n" --busy-us 1000
suite trivial "$n"
suite big "$big"
cmake -S "$root/bench/ctest" -B "$work/project" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$work/stage" -DSUITE_DIR="$work/trivial" >/dev/null
cmake --build "$work/project" -j8 >/dev/null

median() {  # median NAME COMMAND...: the median wall time of the command, in seconds
  local name="$1"
  shift
  hyperfine -N -i --style none --warmup 1 --runs "$runs" --output null \
    --export-json "$work/$name.json" "$*" >/dev/null
  python3 -c 'import json, statistics, sys
print("%.4f" % statistics.median(json.load(open(sys.argv[1]))["results"][0]["times"]))' \
    "$work/$name.json"
}
ratio() { python3 -c 'import sys; print("%.2f" % (float(sys.argv[1]) / float(sys.argv[2])))' "$@"; }

busy_serial="$(median busy-serial "$console" --module "$work/busy/suite.so" test.run)"
busy_jobs="$(median busy-jobs "$console" --jobs "$jobs" --module "$work/busy/suite.so" test.run)"
big_serial="$(median big-serial "$console" --module "$work/big/suite.so" test.run)"
big_jobs="$(median big-jobs "$console" --jobs "$jobs" --module "$work/big/suite.so" test.run)"
module="$(ls "$work/project"/libSuite.* | head -n 1)"
small_jobs="$(median small-jobs "$console" --jobs "$jobs" --module "$module" test.run)"
small_ctest="$(median small-ctest ctest --test-dir "$work/project" -j"$jobs" --quiet)"
echo "$n cases busy for 1 ms: serial $busy_serial s, --jobs $jobs $busy_jobs s," \
  "ratio $(ratio "$busy_jobs" "$busy_serial")"
echo "$big trivial cases: serial $big_serial s, --jobs $jobs $big_jobs s," \
  "ratio $(ratio "$big_jobs" "$big_serial")"
echo "$n trivial cases: ctest -j$jobs $small_ctest s, --jobs $jobs $small_jobs s," \
  "ctest / --jobs $(ratio "$small_ctest" "$small_jobs")"
