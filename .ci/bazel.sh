#!/usr/bin/env bash
# The Bazel leg: the README's Bazel workspace, copied into an empty folder beside this checkout,
# runs `bazel test` offline on its own tests, on the example and on tests/bazel's failing, flaky,
# crashing and hanging tests (four shards each, failed shards attempted twice), on a console line
# of quotes and spaces, and on the example of an archive of this checkout, then once more with
# --test_filter; tests/bazel/check_bazel_run.py checks how each test ended, its shards' test.xml
# files, shard status and premature-exit files. The Bazel-built libraries, console and example
# module must export what the CMake build's export, and the console state the CMake build's
# version. Bazel runs in batch mode with everything it keeps in a temporary folder, removed at
# the end.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
. .ci/lib.sh
ensure_packages bazel

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
ln -s "$repo" "$work/VornUnitTesting"
mkdir "$work/my-tests" "$work/markers"
python3 tests/bazel/check_bazel_run.py readme README.md "$work/my-tests"
# The README's .bazelrc takes what Bazel would download from local folders, below the checkout.
sed -i "s|/path/to/VornUnitTesting|$work/VornUnitTesting|" "$work/my-tests/.bazelrc"

# The checkout's files (those git would commit) as an archive, as a release would ship them.
git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --transform 's,^,VornUnitTesting-1.0.0/,' -czf "$work/archive.tar.gz"
cat >> "$work/my-tests/WORKSPACE" <<ARCHIVE

load("@bazel_tools//tools/build_defs/repo:http.bzl", "http_archive")

http_archive(
    name = "vorn_archive",
    urls = ["file://$work/archive.tar.gz"],
    sha256 = "$(sha256sum "$work/archive.tar.gz" | cut -d' ' -f1)",
    strip_prefix = "VornUnitTesting-1.0.0",
)
ARCHIVE

# No rc file of the user (the system's says where Debian's Bazel is installed; the workspace's
# is the README's).
bazel=(bazel --batch --nohome_rc
       --output_user_root="$work/root" --output_base="$work/base")
flags=(--copt=-Werror --spawn_strategy=processwrapper-sandbox --jobs=8
       --color=no --curses=no
       --experimental_convenience_symlinks=ignore)

labels=(//:squares_tests //:squares_but_seven
        @vorn_unit_testing//examples:example_tests
        @vorn_unit_testing//tests/bazel:fails_tests
        @vorn_unit_testing//tests/bazel:flaky_tests
        @vorn_unit_testing//tests/bazel:crashes_tests
        @vorn_unit_testing//tests/bazel:hangs_tests
        @vorn_unit_testing//tests/bazel:quoting_tests
        @vorn_archive//examples:example_tests)

cd "$work/my-tests"
status=0
# Small tests (hangs_tests) get TEST_TIMEOUT=5, the others the usual timeouts.
"${bazel[@]}" test "${flags[@]}" --flaky_test_attempts=2 --test_env=VORN_BAZEL_MARKERS="$work/markers" \
  --test_timeout=5,300,900,3600 \
  --build_event_json_file="$work/events.json" "${labels[@]}" || status=$?
# Some tests fail on purpose: Bazel's status for that is 3; anything else is a failed build.
if [ "$status" != 3 ]; then
  echo "bazel test ended with status $status, not 3 (tests failed)" >&2
  exit 1
fi
testlogs=$("${bazel[@]}" info "${flags[@]}" bazel-testlogs 2>/dev/null)
bin=$("${bazel[@]}" info "${flags[@]}" bazel-bin 2>/dev/null)
check=(python3 "$repo/tests/bazel/check_bazel_run.py")
"${check[@]}" check "$work/events.json" "$testlogs" "$bin" "${labels[@]}"

# Bazel's --test_filter reaches the console, which runs only what it selects, in every shard.
filtered=(//:squares_tests @vorn_unit_testing//examples:example_tests)
"${bazel[@]}" test "${flags[@]}" --test_filter="$("${check[@]}" filter)" \
  --build_event_json_file="$work/filtered.json" "${filtered[@]}"
"${check[@]}" check "$work/filtered.json" "$testlogs" "$bin" --filtered "${filtered[@]}"

# The framework's library exports its interface and hides its internal classes; each library,
# the console and the example module export what the CMake build's do.
cmake -DNM=nm -DLIBRARY="$bin/external/vorn_unit_testing/libVornUnitTesting.so" \
  -P "$repo/tests/host/CheckExports.cmake"
cmake -S "$repo" -B "$work/cmake" -DCMAKE_BUILD_TYPE=Debug -DVORN_BUILD_TESTS=OFF \
  -DVORN_INSTALL=OFF -DVORN_INSTALL_MISSING_PACKAGES=OFF -DVORN_CONSOLE_LINE_EDITING=OFF \
  >"$work/cmake.log" 2>&1 &&
  cmake --build "$work/cmake" -j"$(nproc)" --target VornUnitTesting tessil VornFoundation \
    vorn-console ExampleTests >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; exit 1; }
cmake_lib="$work/cmake/lib" bazel_lib="$bin/external/vorn_unit_testing"
"${check[@]}" exports \
  "$cmake_lib/libVornUnitTesting.so" "$bazel_lib/libVornUnitTesting.so" \
  "$cmake_lib/libtessil.so" "$bazel_lib/host/tessil/libtessil.so" \
  "$cmake_lib/libVornFoundation.so" "$bazel_lib/host/VornFoundation/libVornFoundation.so" \
  "$work/cmake/bin/vorn-console" "$bazel_lib/console/vorn-console" \
  "$cmake_lib/libExampleTests.so" "$bazel_lib/examples/libexample_tests.so"

# The Bazel build states the version the CMake build states.
version=$("$bin/external/vorn_unit_testing/console/vorn-console" --version)
cmake_version=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' "$repo/CMakeLists.txt")
if [ "$version" != "vorn-console $cmake_version" ]; then
  echo "the Bazel build says '$version', CMakeLists.txt $cmake_version" >&2
  exit 1
fi
echo "Bazel leg passed"
