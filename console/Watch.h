// Watch mode: the console lines run again in a fresh process whenever a test module changes.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include <ConsolePlatform/ChildProcess.h>

#include "RunChannel.h"

namespace vorn_console {

// The environment variable that names a round's report channel.
extern const char kRoundReportVariable[];

// What a watch needs: the program's command line and the positions of its --watch options,
// without which the command line is a plain run, and the modules and lines it gives.
struct WatchSettings {
  std::vector<std::string> arguments;
  std::vector<std::size_t> watchOptions;
  std::vector<std::string> modules;
  std::size_t lineCount = 0;
};

// Runs the plain command line in a child process, then again each time a module changed and
// settled, until Ctrl-C; writes one line on errors after each round. Returns the status of the
// last round that ran to its end.
int RunWatch(const WatchSettings& settings, std::ostream& errors);

// A round's end of the report channel: tells the watching console what the round ran. Without
// a watching console it does nothing.
class RoundReport {
 public:
  // Takes the channel; made before any test code runs, so that the tests do not inherit it.
  RoundReport() : channel_(kRoundReportVariable) {}

  // Reports the counts of the session's runs, or that the modules did not load.
  void Send(const SessionCounts& counts);

 private:
  platform::ReportChannel channel_;
};

}  // namespace vorn_console
