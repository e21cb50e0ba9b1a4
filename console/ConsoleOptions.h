// The command line of vorn-console: its options and console lines.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "ExitStatus.h"

namespace vorn_console {

// What the command line asks the console to run.
struct ConsoleOptions {
  // The test modules to load, in the order given.
  std::vector<std::string> modules;
  // The console lines to run, in order; with none the console reads standard input.
  std::vector<std::string> lines;
  // The history file of an interactive session; empty: the default place.
  std::string historyFile;
  // Keep the history for the session only.
  bool noHistory = false;
  // Run the lines again in a fresh process each time a module changes.
  bool watch = false;
};

// Parses the program's arguments (UTF-8, the program's name first) into options. Returns nothing
// when the console is to run with them. Otherwise it has written the usage ("--help") or the
// version ("--version") to out, or a usage error followed by the usage to errors, and returns the
// status to exit with.
std::optional<ExitStatus> ParseOptions(const std::vector<std::string>& arguments,
                                       ConsoleOptions& options, std::ostream& out,
                                       std::ostream& errors);

}  // namespace vorn_console
