// The supervisor: runs the session in a worker process and owns its outcome, however the worker
// ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <ConsolePlatform/Supervision.h>

#include "RunChannel.h"

namespace vorn_console {

// The environment variable in which a worker started as a new program finds the shared block.
extern const char kWorkerVariable[];

// What the supervisor is asked to watch over.
struct SupervisorSettings {
  // The program's command line, for a worker started as a new program.
  std::vector<std::string> arguments;
  // The absolute path of the JUnit report; empty for none.
  std::string junitPath;
  // The longest a case may run; zero for no limit.
  std::chrono::seconds caseTimeout{0};
  // The longest the session may run; zero for no limit.
  std::chrono::seconds deadline{0};
};

// How a supervised session ended.
struct SupervisedEnd {
  int status = 0;
  // Whether the worker ended its session and then exited with the status it sent.
  bool clean = false;
  // The counts the worker sent at the end of its session.
  SessionCounts counts;
  bool countsKnown = false;
  // Set when the console is to end as the worker ended (a crash) or as it was asked to stop.
  std::optional<platform::ProcessEnd> endAs;
};

// Starts the worker and supervises it until it ended: in a forked worker calls work with the
// channel and exits with what it returns; in the supervisor names on errors the case a worker
// that ended early was running, writes the report once, and returns how the session ended.
SupervisedEnd Supervise(const SupervisorSettings& settings,
                        const std::function<int(RunChannelWriter&)>& work, std::ostream& errors);

// Runs work as the worker that a supervisor started as a new program (Windows): the shared block
// comes from the environment. Returns false when this process is no such worker.
bool RunStartedWorker(const std::function<int(RunChannelWriter&)>& work, int& status);

}  // namespace vorn_console
