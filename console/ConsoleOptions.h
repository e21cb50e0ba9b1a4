// The command line of vorn-console: its options and console lines.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "ExitStatus.h"

namespace vorn_console {

// One of count shards of every run line: the cases a line selects are dealt out in walk order,
// the first to shard 0, the next to shard 1 and so on, and a line runs the cases of shard index.
struct Shard {
  std::size_t index = 0;
  std::size_t count = 1;
};

// What the command line asks the console to run.
struct ConsoleOptions {
  // The test modules to load, in the order given.
  std::vector<std::string> modules;
  // The console lines to run, in order; with none the console reads standard input.
  std::vector<std::string> lines;
  // Where the JUnit XML report goes at the end of the session; empty for none.
  std::string junitPath;
  // --slowest as given, and the count it names.
  std::string slowest;
  std::size_t slowestCount = 0;
  // A run line whose path selects no test is not an error.
  bool allowEmpty = false;
  // No progress line on standard error.
  bool noProgress = false;
  // Run the session in this process, without a supervisor.
  bool noSupervise = false;
  // An error fails its case only: the run goes on, in a new worker after a crash or a timeout.
  bool keepGoing = false;
  // The longest a case may run, in seconds; 0 for no limit.
  std::size_t timeoutSeconds = 0;
  // The history file of an interactive session; empty: the default place.
  std::string historyFile;
  // Keep the history for the session only.
  bool noHistory = false;
  // Run the lines again in a fresh process each time a module changes.
  bool watch = false;
  // A line's path selects whole name segments only.
  bool exact = false;
  // The paths whose cases every line leaves out.
  std::vector<std::string> excludes;
  // The wildcard patterns of --filter, as given: a line keeps the cases that match one of those
  // without a leading "-" (any case when there is none) and none of those with it.
  std::vector<std::string> filters;
  // The tags of --tag: a line keeps the cases that carry one of them (any case when none is given).
  std::vector<std::string> tags;
  // The tags of --exclude-tag: a line leaves out the cases that carry one of them.
  std::vector<std::string> excludedTags;
  // The shard every line runs and lists; none: the whole selection.
  std::optional<Shard> shard;
  // Every run runs its cases in an order drawn from the seed (--seed implies --shuffle); without a
  // seed the console draws one.
  bool shuffle = false;
  std::optional<std::size_t> seed;
  // How many times each run line runs.
  std::size_t repeat = 1;
  // How many more times a case that failed by a check runs alone until it passes.
  std::size_t retry = 0;
  // How many processes run the cases of a run line at once; 0: one per processor the process
  // may run on.
  std::size_t jobs = 1;
  // Write the cases that the one line (a path) selects as JSON instead of running lines.
  bool listCases = false;
  // The qualified names of the cases to run in one request instead of lines.
  std::vector<std::string> runCases;
  // The lines take the disabled cases too.
  bool includeDisabled = false;
  // Two cases with one qualified name are an error, not a warning.
  bool strict = false;
};

// Reads a count: decimal digits only, at most nine of them.
std::optional<std::size_t> ParseCount(const std::string& text);

// Reads a shard given as INDEX/COUNT, two counts with INDEX below COUNT.
std::optional<Shard> ParseShard(const std::string& text);

// Parses the program's arguments (UTF-8, the program's name first) into options. Returns nothing
// when the console is to run with them. Otherwise it has written the usage ("--help") or the
// version ("--version") to out, or a usage error followed by the usage to errors, and returns the
// status to exit with.
std::optional<ExitStatus> ParseOptions(const std::vector<std::string>& arguments,
                                       ConsoleOptions& options, std::ostream& out,
                                       std::ostream& errors);

}  // namespace vorn_console
