#!/usr/bin/env bash
# The Bazel leg: the README's Bazel workspace, copied into an empty folder beside this checkout,
# runs `bazel test` offline on its own tests, on the example and on tests/bazel's failing, flaky,
# crashing and hanging tests (four shards each, failed shards attempted twice) and on the example
# of an archive of this checkout, then once more with --test_filter; tests/bazel/check_bazel_run.py
# checks how each test ended and its shards' test.xml files. The Bazel-built framework must export
# what the CMake build's exports, and the console state the CMake build's version. Bazel runs in
# batch mode with everything it keeps in a temporary folder, removed at the end.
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

# What Bazel would download for any C++ test, from local folders; no rc file of the user (the
# system's says where Debian's Bazel is installed).
offline="$repo/tests/bazel/offline"
bazel=(bazel --batch --nohome_rc
       --output_user_root="$work/root" --output_base="$work/base")
flags=(--override_repository=remote_coverage_tools="$offline/remote_coverage_tools"
       --override_repository=rules_cc="$offline/rules_cc"
       --override_repository=platforms=/usr/share/bazel/tools/platforms
       --override_repository=rules_java=/usr/share/bazel/rules/java
       --copt=-Werror --spawn_strategy=processwrapper-sandbox --nosandbox_debug --jobs=8
       --color=no --curses=no
       --experimental_convenience_symlinks=ignore)

labels=(//:squares_tests //:squares_but_seven
        @vorn_unit_testing//examples:example_tests
        @vorn_unit_testing//tests/bazel:fails_tests
        @vorn_unit_testing//tests/bazel:flaky_tests
        @vorn_unit_testing//tests/bazel:crashes_tests
        @vorn_unit_testing//tests/bazel:hangs_tests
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

# The framework's library exports what the CMake build's does, and hides its internal classes.
cmake -DNM=nm -DLIBRARY="$bin/external/vorn_unit_testing/libVornUnitTesting.so" \
  -P "$repo/tests/host/CheckExports.cmake"

# The Bazel build states the version the CMake build states.
version=$("$bin/external/vorn_unit_testing/console/vorn-console" --version)
cmake_version=$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' "$repo/CMakeLists.txt")
if [ "$version" != "vorn-console $cmake_version" ]; then
  echo "the Bazel build says '$version', CMakeLists.txt $cmake_version" >&2
  exit 1
fi
echo "Bazel leg passed"
