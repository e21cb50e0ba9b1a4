#!/usr/bin/env bash
# CI leg: cross-builds the 64-bit Windows binaries with MinGW-w64, in Debug and in Release, and
# runs every test of each under Wine; fails when any test fails. The configure step installs the
# cross compiler and Wine from the project's package list when they are missing.
#
# Under Wine a program now and then ends at once, with no output, before any of its own code has
# run. A failed test is therefore run once more: a test that fails twice fails the leg, and one
# that passed only on its second run is named at the end, so that a fault of our own that shows
# only now and then is not lost.
set -euo pipefail
cd "$(dirname "$0")/.."

for preset in windows windows-release; do
  # Configure and build (the build also creates the tests' Wine prefix in the build tree), test.
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  log="build/$preset/windows-tests.log"
  ctest --preset "$preset" --repeat until-pass:2 2>&1 | tee "$log"
  if grep -E '\*\*\*(Failed|Exception|Timeout)' "$log" >/dev/null; then
    echo "windows.sh: these tests of $preset failed once under Wine and passed when run again:"
    grep -E '\*\*\*(Failed|Exception|Timeout)' "$log" | sed 's/^/  /'
  fi
done
