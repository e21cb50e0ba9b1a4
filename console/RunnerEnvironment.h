// What a test runner that starts the console asks of it through the environment.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "ConsoleOptions.h"

namespace vorn_console {

// The variables of the test protocol that Bazel follows: TEST_TOTAL_SHARDS with TEST_SHARD_INDEX
// (the shard to run), TEST_SHARD_STATUS_FILE (touched to say the shard was run), XML_OUTPUT_FILE
// (where the JUnit report goes), TEST_PREMATURE_EXIT_FILE (there while the console runs, so
// that a crash leaves it behind) and TESTBRIDGE_TEST_ONLY (the filter of Bazel's --test_filter).
// Empty texts, no shard and no filter where a variable is not set.
struct RunnerEnvironment {
  std::optional<Shard> shard;
  // The patterns of TESTBRIDGE_TEST_ONLY as --filter takes them, those that leave cases out with
  // their leading "-".
  std::vector<std::string> filters;
  std::string shardStatusFile;
  std::string xmlOutputFile;
  std::string prematureExitFile;
  // TEST_TIMEOUT: the seconds the session may take; 0 when not set.
  std::size_t timeoutSeconds = 0;
};

// Makes the report's path and the marker files' paths absolute, so that a test that changes the
// current folder changes none of them, and checks that the report replaces no more than a regular
// file. Returns false, having written to errors, when it would.
bool ResolveRunnerPaths(RunnerEnvironment& environment, ConsoleOptions& options,
                        std::ostream& errors);

// Reads the variables. A shard that the two shard variables do not name, or only one of them set,
// is an error, and so is a filter that is not UTF-8: written to errors, and nothing returned.
std::optional<RunnerEnvironment> ReadRunnerEnvironment(std::ostream& errors);

// Reads a filter written as GoogleTest's: patterns separated by ":", and after the first "-"
// those that leave cases out, as in "A.*:B.*-*Slow*:*Huge*". Returns them as --filter takes
// them: "A.*", "B.*", "-*Slow*", "-*Huge*". Empty patterns are dropped.
std::vector<std::string> ParseTestBridgeFilter(const std::string& filter);

// Applies the environment to the options: its shard, its report and its filter, where the command
// line did not give them itself.
void ApplyRunnerEnvironment(const RunnerEnvironment& environment, ConsoleOptions& options);

// Marks the start of a session: creates the premature-exit file, touches the shard status file
// when the environment shards. Returns false, having written to errors, when a file cannot be made.
bool StartRunnerSession(const RunnerEnvironment& environment, std::ostream& errors);

// Marks the normal end of a session: removes the premature-exit file. Returns false, having
// written to errors, when it cannot.
bool EndRunnerSession(const RunnerEnvironment& environment, std::ostream& errors);

}  // namespace vorn_console
