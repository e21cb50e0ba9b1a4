// Reading a test runner's variables and keeping its marker files.
#include "RunnerEnvironment.h"

#include <ostream>

#include <ConsolePlatform/Files.h>
#include <ConsolePlatform/Supervision.h>
#include <tessil/UTF16String.h>

#include "EscapedText.h"

namespace vorn_console {
namespace {

// Reads a test runner's variables into a RunnerEnvironment, fills the console options from it and
// keeps the marker files the runner watches. ReadRunnerEnvironment comes first;
// ApplyRunnerEnvironment must precede ResolveRunnerPaths, or a report path taken from the
// environment would stay unresolved. StartRunnerSession and EndRunnerSession then bracket the
// session, using the marker paths made absolute. The steps that can fail write a note to the error
// stream and return an empty or false result.
const char kTotalShards[] = "TEST_TOTAL_SHARDS";
const char kShardIndex[] = "TEST_SHARD_INDEX";
const char kTestBridgeFilter[] = "TESTBRIDGE_TEST_ONLY";

std::string Variable(const char* name) {
  std::string value;
  platform::EnvironmentVariable(name, value);
  return value;
}

bool IsSet(const char* name) {
  std::string value;
  return platform::EnvironmentVariable(name, value);
}

}  // namespace

std::optional<RunnerEnvironment> ReadRunnerEnvironment(std::ostream& errors) {
  RunnerEnvironment environment;
  // One of the two variables is enough to ask for a shard; the pair must then parse together, or
  // the read fails.
  if (IsSet(kTotalShards) || IsSet(kShardIndex)) {
    const std::string total = Variable(kTotalShards);
    const std::string index = Variable(kShardIndex);
    // The index goes first: index 1 with a total of 4 is parsed as "1/4".
    environment.shard = ParseShard(index + "/" + total);
    if (!environment.shard) {
      errors << "vorn-console: " << kShardIndex << "='" << EscapedText(index) << "' and "
             << kTotalShards << "='" << EscapedText(total)
             << "' name no shard: both are counts, the index below the total" << std::endl;
      return std::nullopt;
    }
  }
  const std::string filter = Variable(kTestBridgeFilter);
  UTF16String wide;
  // The conversion only checks the encoding: its result is not used, and the filter is parsed from
  // the original bytes.
  if (!tessil::utility::UTF8ToUTF16(filter, wide)) {
    errors << "vorn-console: " << kTestBridgeFilter << "='" << EscapedText(filter)
           << "' is not valid UTF-8" << std::endl;
    return std::nullopt;
  }
  environment.filters = ParseTestBridgeFilter(filter);
  environment.shardStatusFile = Variable("TEST_SHARD_STATUS_FILE");
  environment.xmlOutputFile = Variable("XML_OUTPUT_FILE");
  environment.prematureExitFile = Variable("TEST_PREMATURE_EXIT_FILE");
  // Text that gives no count leaves the timeout at its default and is not an error.
  if (const std::optional<std::size_t> seconds = ParseCount(Variable("TEST_TIMEOUT"))) {
    environment.timeoutSeconds = *seconds;
  }
  return environment;
}

// Splits the filter at its first minus sign into patterns to include and patterns to exclude, the
// latter marked with a leading minus: "A.*:B.*-A.x:C.y" becomes "A.*", "B.*", "-A.x" and "-C.y".
std::vector<std::string> ParseTestBridgeFilter(const std::string& filter) {
  std::vector<std::string> patterns;
  const std::size_t minus = filter.find('-');
  const auto add = [&patterns](const std::string& list, const char* prefix) {
    std::size_t start = 0;
    // Ends also for an empty list: start moves to one past the size after the last piece.
    while (start <= list.size()) {
      std::size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      // Empty pieces, as in "a::b", add no pattern.
      if (end != start) patterns.push_back(prefix + list.substr(start, end - start));
      start = end + 1;
    }
  };
  // Without a minus sign the position is npos, and substr then takes the whole filter.
  add(filter.substr(0, minus), "");
  if (minus != std::string::npos) add(filter.substr(minus + 1), "-");
  return patterns;
}

bool ResolveRunnerPaths(RunnerEnvironment& environment, ConsoleOptions& options,
                        std::ostream& errors) {
  for (std::string* marker : {&environment.prematureExitFile, &environment.shardStatusFile}) {
    // An empty path must stay empty, because the session functions read it as no file asked for.
    if (!marker->empty()) *marker = platform::AbsolutePath(*marker);
  }
  if (options.junitPath.empty()) return true;
  std::string resolved;
  std::string error;
  if (!platform::ResolveReportPath(options.junitPath, resolved, error)) {
    errors << "vorn-console: cannot write the JUnit report " << error << std::endl;
    return false;
  }
  options.junitPath = resolved;
  return true;
}

void ApplyRunnerEnvironment(const RunnerEnvironment& environment, ConsoleOptions& options) {
  if (!options.shard) options.shard = environment.shard;
  // Filters given in the options replace those of the environment as a whole; the two lists are
  // never merged.
  if (options.filters.empty()) options.filters = environment.filters;
  if (options.junitPath.empty()) options.junitPath = environment.xmlOutputFile;
}

bool StartRunnerSession(const RunnerEnvironment& environment, std::ostream& errors) {
  std::string error;
  // The file stays until EndRunnerSession removes it, so a process that dies in between leaves it
  // behind as the sign of an early exit.
  if (!environment.prematureExitFile.empty() &&
      !platform::TouchFile(environment.prematureExitFile, error)) {
    errors << "vorn-console: cannot create the premature-exit file " << EscapedText(error)
           << std::endl;
    return false;
  }
  // Looks at the shard of the environment, not of the options: a shard set only in the options
  // touches no status file.
  if (environment.shard && !environment.shardStatusFile.empty() &&
      !platform::TouchFile(environment.shardStatusFile, error)) {
    errors << "vorn-console: cannot touch the shard status file " << EscapedText(error)
           << std::endl;
    return false;
  }
  return true;
}

bool EndRunnerSession(const RunnerEnvironment& environment, std::ostream& errors) {
  std::string error;
  if (!environment.prematureExitFile.empty() &&
      !platform::RemoveFile(environment.prematureExitFile, error)) {
    errors << "vorn-console: cannot remove the premature-exit file " << EscapedText(error)
           << std::endl;
    return false;
  }
  return true;
}

}  // namespace vorn_console
