#!/usr/bin/env bash
# CI leg: cross-builds the 64-bit Windows binaries with MinGW-w64 and runs every test under Wine;
# fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive
export CI="${CI:-true}"

. .ci/lib.sh
ensure_packages cmake make googletest libcli11-dev g++-mingw-w64-x86-64-posix wine64 libxml2-utils

# Configure, build (which also creates the tests' Wine prefix in the build tree), test.
cmake --workflow --preset windows
