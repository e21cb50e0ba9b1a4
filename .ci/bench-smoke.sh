#!/usr/bin/env bash
# CI smoke leg of the benchmarks: runs bench/run.sh at its smallest size, once per figure, to
# show that the whole batch still works. No timing is asserted.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

missing=()
for package in cmake make g++ python3 libgtest-dev libbenchmark-dev doctest-dev catch2 hyperfine \
               time strace valgrind util-linux; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq </dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

bench/run.sh --sizes 1000 --vorn-sizes "" --runs 1 --quick
