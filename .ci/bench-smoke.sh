#!/usr/bin/env bash
# CI smoke leg of the benchmarks: runs bench/run.sh at its smallest size, once per figure, to
# show that the whole batch still works. No timing is asserted.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/lib.sh
ensure_packages bench

bench/run.sh --sizes 1000 --vorn-sizes "" --runs 1 --quick
