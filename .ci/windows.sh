#!/usr/bin/env bash
# CI leg: cross-builds the 64-bit Windows binaries with MinGW-w64, in Debug and in Release, and
# runs every test of each under Wine; fails when any test fails. The configure step installs the
# cross compiler and Wine from the project's package list when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

# Configure, build (which also creates the tests' Wine prefix in the build tree), test.
cmake --workflow --preset windows
cmake --workflow --preset windows-release
