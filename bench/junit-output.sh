#!/usr/bin/env bash
# The JUnit report of a case that writes 200 MB: peak memory of vorn-console with and without
# --junit, the report's size, and whether a default XML parser (xmllint, no --huge) reads it.
# Builds the release preset's console and the module first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench-rel"
for tool in /usr/bin/time xmllint; do
  command -v "$tool" >/dev/null || { echo "junit-output.sh: $tool is missing" >&2; exit 2; }
done
(cd "$root" && cmake --preset release -B "$build" -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_EXAMPLES=OFF \
  -DVORN_BUILD_BENCHMARKS=ON >/dev/null)
cmake --build "$build" -j8 --target vorn-console vorn-bench-large-output >/dev/null
console="$build/bin/vorn-console"
module="$build/lib/libvorn-bench-large-output.so"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
plain=$(peak "$console" --module "$module" test.run)
junit=$(peak "$console" --junit "$scratch/report.xml" --module "$module" test.run)
output=200000000
echo "case output:                 $output bytes"
echo "peak RSS, plain run:         $plain KB"
echo "peak RSS, --junit:           $junit KB ($(python3 -c "print(round($junit * 1024 / $output, 3))") x the output)"
echo "report size:                 $(stat -c %s "$scratch/report.xml") bytes"
if xmllint --noout "$scratch/report.xml"; then
  echo "xmllint (no --huge):         parses"
else
  echo "xmllint (no --huge):         REFUSES the report"
  exit 1
fi
