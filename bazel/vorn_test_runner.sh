#!/bin/sh
# vorn_test_runner.sh CONSOLE MODULE [ARGUMENT]...: the test that vorn_test makes. Runs the console
# on the module with the arguments, each one argument as given. The console follows Bazel's test
# protocol through the environment the test runner sets: the shard to run, the shard status file,
# XML_OUTPUT_FILE, TEST_PREMATURE_EXIT_FILE, TEST_TIMEOUT and, for --test_filter,
# TESTBRIDGE_TEST_ONLY.
console=$1
module=$2
shift 2
exec "$console" --module "$module" "$@"
