#!/usr/bin/env bash
# CI leg: cross-builds the 64-bit Windows binaries with MinGW-w64, in Debug and in Release, and
# runs every test of each under Wine; fails when any test fails. The configure step installs the
# cross compiler and Wine from the project's package list when they are missing.
#
# Wine starts a server per prefix on first use and stops it a few seconds after the last program
# ends; a program started while that server is going away can end at once, with no output. The leg
# therefore keeps one server running for the whole test run, and runs a failed test once more:
# a test that fails twice fails the leg, and one that passed only on its second run is named at
# the end, so that a fault of our own that shows only now and then is not lost.
set -euo pipefail
cd "$(dirname "$0")/.."

server=""
stop_server() {
  if [ -n "$server" ]; then
    WINEPREFIX="$prefix" "$server" -k 2>/dev/null || true
  fi
}
trap stop_server EXIT

for preset in windows windows-release; do
  # Configure and build (the build also creates the tests' Wine prefix in the build tree).
  cmake --preset "$preset"
  cmake --build --preset "$preset"

  build="build/$preset"
  prefix="$PWD/$build/wine"
  loader=$(sed -n 's/^VORN_WINE_LOADER:[A-Z]*=//p' "$build/CMakeCache.txt")
  server=""
  for candidate in "$(dirname "$loader")/wineserver64" "$(dirname "$loader")/wineserver" \
    "$(command -v wineserver || true)"; do
    if [ -x "$candidate" ]; then
      server="$candidate"
      break
    fi
  done
  if [ -n "$server" ]; then
    # The server, and the prefix's own services that the first program starts, live until the
    # end of the run; started here, they hold no test's output open.
    WINEPREFIX="$prefix" "$server" -p </dev/null >/dev/null 2>&1
    WINEPREFIX="$prefix" WINEDEBUG=-all "$loader" wineboot </dev/null >/dev/null 2>&1 || true
  fi

  log="$build/windows-tests.log"
  status=0
  ctest --preset "$preset" --repeat until-pass:2 2>&1 | tee "$log" || status=$?
  stop_server
  server=""
  if [ "$status" != 0 ]; then
    exit "$status"
  fi
  if grep -E '\*\*\*(Failed|Exception|Timeout)' "$log" >/dev/null; then
    echo "windows.sh: these tests of $preset failed once under Wine and passed when run again:"
    grep -E '\*\*\*(Failed|Exception|Timeout)' "$log" | sed 's/^/  /'
  fi
done
