#!/usr/bin/env bash
# CI leg: cross-builds the 64-bit Windows binaries with MinGW-w64 and runs every test under Wine;
# fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive
export CI="${CI:-true}"

missing=()
for package in cmake make googletest g++-mingw-w64-x86-64-posix wine64; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq </dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

# Configure, build (which also creates the tests' Wine prefix in the build tree), test.
cmake --workflow --preset windows
