// Reading a test runner's variables and keeping its marker files.
#include "RunnerEnvironment.h"

#include <ostream>

#include <ConsolePlatform/Files.h>
#include <ConsolePlatform/Supervision.h>

namespace vorn_console {
namespace {

const char kTotalShards[] = "TEST_TOTAL_SHARDS";
const char kShardIndex[] = "TEST_SHARD_INDEX";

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
  if (IsSet(kTotalShards) || IsSet(kShardIndex)) {
    const std::string total = Variable(kTotalShards);
    const std::string index = Variable(kShardIndex);
    environment.shard = ParseShard(index + "/" + total);
    if (!environment.shard) {
      errors << "vorn-console: " << kShardIndex << "='" << index << "' and " << kTotalShards << "='"
             << total << "' name no shard: both are counts, the index below the total" << std::endl;
      return std::nullopt;
    }
  }
  environment.shardStatusFile = Variable("TEST_SHARD_STATUS_FILE");
  environment.xmlOutputFile = Variable("XML_OUTPUT_FILE");
  environment.prematureExitFile = Variable("TEST_PREMATURE_EXIT_FILE");
  if (const std::optional<std::size_t> seconds = ParseCount(Variable("TEST_TIMEOUT"))) {
    environment.timeoutSeconds = *seconds;
  }
  return environment;
}

bool ResolveRunnerPaths(RunnerEnvironment& environment, ConsoleOptions& options,
                        std::ostream& errors) {
  for (std::string* marker : {&environment.prematureExitFile, &environment.shardStatusFile}) {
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
  if (options.junitPath.empty()) options.junitPath = environment.xmlOutputFile;
}

bool StartRunnerSession(const RunnerEnvironment& environment, std::ostream& errors) {
  std::string error;
  if (!environment.prematureExitFile.empty() &&
      !platform::TouchFile(environment.prematureExitFile, error)) {
    errors << "vorn-console: cannot create the premature-exit file " << error << std::endl;
    return false;
  }
  if (environment.shard && !environment.shardStatusFile.empty() &&
      !platform::TouchFile(environment.shardStatusFile, error)) {
    errors << "vorn-console: cannot touch the shard status file " << error << std::endl;
    return false;
  }
  return true;
}

bool EndRunnerSession(const RunnerEnvironment& environment, std::ostream& errors) {
  std::string error;
  if (!environment.prematureExitFile.empty() &&
      !platform::RemoveFile(environment.prematureExitFile, error)) {
    errors << "vorn-console: cannot remove the premature-exit file " << error << std::endl;
    return false;
  }
  return true;
}

}  // namespace vorn_console
