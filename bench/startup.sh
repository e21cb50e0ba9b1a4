#!/usr/bin/env bash
# Where the start-up of a one-case run goes: the same one-case module run by ever more of the
# console, beside two empty programs (one linked to the C++ library only, one also to the three
# shared libraries) and GoogleTest's one-case program when bench/run.sh has built it. For each:
# the median wall time (pinned to one CPU), the minor page faults and the instructions of every
# process. Usage: bench/startup.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench-rel"
work="$root/build/bench-suites"
runs="${1:-100}"
# shellcheck source=bench/pinning.sh
. "$root/bench/pinning.sh"
bench_require startup.sh hyperfine taskset valgrind make g++ python3
[ -x /usr/bin/time ] || { echo "startup.sh: /usr/bin/time is missing" >&2; exit 2; }
# The CPU the runs are pinned to.
cpu="$(bench_cpu startup.sh)"
(cd "$root" && cmake --preset release -B "$build" -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_EXAMPLES=OFF \
  -DVORN_BUILD_BENCHMARKS=ON \
  >/dev/null)
cmake --build "$build" -j4 --target vorn-console vorn-bench-host >/dev/null
includes="-I$root/include -I$root/host/tessil/include -I$root/host/VornFoundation/include"
python3 "$root/bench/generate.py" vorn 1 "$work/vorn-1"
make -s -C "$work/vorn-1" "CPPFLAGS=$includes" "LDFLAGS=-L$build/lib -Wl,-rpath,$build/lib" \
  "LDLIBS=-lVornUnitTesting -ltessil -lVornFoundation"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
echo 'int main() { return 0; }' >"$scratch/empty.cpp"
g++ -O2 "$scratch/empty.cpp" -o "$scratch/empty-c++" -Wl,--no-as-needed -lstdc++ -lm
g++ -O2 "$scratch/empty.cpp" -o "$scratch/empty-libraries" -Wl,--no-as-needed \
  -L"$build/lib" -Wl,-rpath,"$build/lib" -lVornUnitTesting -ltessil -lVornFoundation

module="$work/vorn-1/suite.so"
console="$build/bin/vorn-console"
names=("empty program, C++ library" "empty program, the three libraries"
  "vorn-bench-host (no console)" "vorn-console --no-supervise" "vorn-console (supervised)")
commands=("$scratch/empty-c++" "$scratch/empty-libraries" "$build/bin/vorn-bench-host $module"
  "$console --no-supervise --module $module test.run" "$console --module $module test.run")
if [ -x "$work/gtest-1/suite" ]; then
  names+=("GoogleTest, one case")
  commands+=("$work/gtest-1/suite")
fi

printf '| %s | %s | %s | %s |\n|---|---:|---:|---:|\n' "start-up of" "wall (median)" \
  "minor faults" "instructions"
for i in "${!commands[@]}"; do
  # shellcheck disable=SC2086
  set -- ${commands[$i]}
  hyperfine -N --warmup 10 --runs "$runs" --output "$scratch/out.txt" \
    --export-json "$scratch/wall.json" "taskset -c $cpu $*" >/dev/null
  wall="$(python3 -c 'import json,sys; print("%.2f ms" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1e3))' "$scratch/wall.json")"
  # The faults of the process and of the children it waited for, the median of five.
  faults="$(for _ in 1 2 3 4 5; do /usr/bin/time -f %R "$@" 2>&1 >/dev/null | tail -1; done |
    sort -n | sed -n 3p)"
  rm -f "$scratch"/cg.*
  valgrind --tool=callgrind --trace-children=yes --dump-before=fork \
    --callgrind-out-file="$scratch/cg.%p" "$@" >/dev/null 2>&1
  instructions="$(cat "$scratch"/cg.* | awk '/^totals:/ { s += $2 } END { printf "%.2f M", s / 1e6 }')"
  printf '| %s | %s | %s | %s |\n' "${names[$i]}" "$wall" "$faults" "$instructions"
done
