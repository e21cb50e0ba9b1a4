#!/usr/bin/env bash
# Builds the framework, generates the same suites for it and its peers, and measures them all in
# one batch; prints one table. Options go to measure.py (--sizes, --vorn-sizes, --runs, --cpu).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench-rel"
work="$root/build/bench-suites"
for tool in hyperfine taskset strace valgrind /usr/bin/time make g++ cc python3; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 2; }
done
for header in /usr/include/doctest/doctest.h /usr/include/catch2/catch.hpp \
              /usr/include/gtest/gtest.h; do
  [ -f "$header" ] || { echo "run.sh: $header is missing" >&2; exit 2; }
done
(cd "$root" && cmake --preset release -B "$build" -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_EXAMPLES=OFF \
  -DVORN_BUILD_BENCHMARKS=ON >/dev/null)
cmake --build "$build" -j8 --target vorn-console vorn-bench-host vorn-micro-bench >/dev/null
exec python3 "$root/bench/measure.py" --build "$build" --workdir "$work" "$@"
