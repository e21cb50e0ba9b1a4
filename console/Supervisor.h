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
  // A worker that ends during a case (a crash, a timeout, an exit) fails that case only: a new
  // worker takes the session up after it.
  bool keepGoing = false;
};

// Why a supervisor stopped waiting for a worker.
enum class WorkerWake { kEnded, kTimedOut, kDeadline, kStopped };

// What the report and standard error say of a worker that ended before its session did, and
// what the console makes of it.
struct WorkerLoss {
  // The line on standard error, without "vorn-console: "; empty when the worker said it itself
  // (a crash) or nothing is to be said.
  std::string said;
  // The <error> of the running case, with no prefix, and its prefix and type; empty when the
  // session had ended.
  std::string message;
  const char* prefix = "";
  const char* type = "";
  // The skipped cases' message; null for a crash's own.
  const char16_t* skipped = nullptr;
  // The status the console ends with, and the end it copies (a crash, a stop).
  int status = 0;
  std::optional<platform::ProcessEnd> endAs;
  // Whether a case was running, and its qualified name: the case that is lost.
  bool inCase = false;
  UTF16String running;
  // Whether the loss is that case's alone, so that the rest of the session can go on without it
  // (--keep-going): a crash, a timeout, a signal or an exit during a case; never a deadline or a
  // stop, which end the session.
  bool caseAlone = false;

  // Returns the error line the lost case's log gets: prefix and message.
  std::string LogLine() const { return prefix + message; }
};

// Tells what the end of a worker means: it stopped being waited for as wake tells, ended as end
// tells (when wake is kEnded) or was stopped by stopSignal (kStopped), and its channel says the
// rest. Sets clean, and sentStatus to the status the worker sent, when the worker ended its
// session and exited with that status; the loss is then empty.
WorkerLoss DescribeLoss(WorkerWake wake, const platform::ProcessEnd& end, int stopSignal,
                        const RunChannelReader& reader, const SupervisorSettings& settings,
                        bool& clean);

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
