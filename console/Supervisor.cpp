// Supervising a worker: its end, its timeouts, the stop signals, the report and the status.
#include "Supervisor.h"

#include <cstdlib>
#include <memory>
#include <ostream>

#include <ConsolePlatform/ChildProcess.h>
#include <ConsolePlatform/Files.h>

#include "EscapedText.h"
#include "ExitStatus.h"
#include "JUnitReport.h"

namespace vorn_console {

const char kWorkerVariable[] = "VORN_CONSOLE_WORKER_BLOCK";

namespace {

using Clock = std::chrono::steady_clock;

// How often the supervisor looks at the channel while it has a report to take in, and while a
// timeout is to be watched.
constexpr int kReportPollMs = 5;
constexpr int kTimeoutPollMs = 50;

// Why the supervisor stopped waiting.
enum class Why { kEnded, kTimedOut, kDeadline, kStopped };

std::string Utf8(const UTF16String& text) { return tessil::utility::UTF16ToUTF8(text); }

// What the report and standard error say of a session that ended early.
struct EarlyEnd {
  std::string said;     // the line on standard error, empty when the worker said it itself
  std::string message;  // the <error> of the running case, with no prefix
  const char* prefix = "";
  const char* type = "";
  // The skipped cases' message; null for a crash's own.
  const char16_t* skipped = nullptr;
};

// Where the session was: "during root.A.B", or outside of a case.
std::string During(const RunChannelReader& reader, const char* outside) {
  return reader.InCase() ? "during " + Utf8(reader.Running()) : outside;
}

}  // namespace

SupervisedEnd Supervise(const SupervisorSettings& settings,
                        const std::function<int(RunChannelWriter&)>& work, std::ostream& errors) {
  SupervisedEnd result;
  result.status = kExitError;
  std::string error;
  platform::SharedMemory shared;
  if (!shared.Create(kRunChannelSize, error)) {
    errors << "vorn-console: " << error << std::endl;
    return result;
  }
  std::string program = platform::ExecutablePath();
  if (program.empty() && !settings.arguments.empty()) program = settings.arguments.front();
  platform::WorkerProcess worker;
  switch (worker.Start(program, settings.arguments, kWorkerVariable, shared, error)) {
    case platform::WorkerProcess::Role::kWorker: {
      RunChannelWriter channel(shared.Data(), shared.Size());
      std::exit(work(channel));
    }
    case platform::WorkerProcess::Role::kFailed:
      errors << "vorn-console: " << error << std::endl;
      return result;
    case platform::WorkerProcess::Role::kSupervisor:
      break;
  }

  RunChannelReader reader(shared.Data(), shared.Size());
  std::unique_ptr<JUnitReport> report;
  if (!settings.junitPath.empty()) {
    report.reset(new JUnitReport(nullptr, platform::HostName(), std::string()));
  }
  const bool timed = settings.caseTimeout.count() != 0 || settings.deadline.count() != 0;
  const int pollMs = report ? kReportPollMs : timed ? kTimeoutPollMs : -1;
  const Clock::time_point start = Clock::now();
  std::uint64_t seenStarted = 0;
  Clock::time_point seenAt = start;
  platform::ProcessEnd end;
  int stopSignal = 0;
  Why why = Why::kEnded;
  while (true) {
    const auto wake = worker.Wait(pollMs, end, stopSignal);
    reader.Drain(report.get());
    if (wake == platform::WorkerProcess::Wake::kEnded) break;
    if (wake == platform::WorkerProcess::Wake::kStop) {
      why = Why::kStopped;
      break;
    }
    const Clock::time_point now = Clock::now();
    const std::uint64_t started = reader.Started();
    if (started != seenStarted) {
      seenStarted = started;
      seenAt = now;
    }
    if (settings.caseTimeout.count() != 0 && reader.InCase() &&
        now - seenAt >= settings.caseTimeout) {
      why = Why::kTimedOut;
      break;
    }
    if (settings.deadline.count() != 0 && now - start >= settings.deadline) {
      why = Why::kDeadline;
      break;
    }
  }
  int sentStatus = 0;
  result.countsKnown = reader.SessionEnded(sentStatus, result.counts);
  std::string how;
  const bool crashed = reader.Crashed(how);
  EarlyEnd early;
  switch (why) {
    case Why::kTimedOut:
      early.said = Utf8(reader.Running()) + " timed out after " +
                   std::to_string(settings.caseTimeout.count()) + " s";
      early.message = "timed out after " + std::to_string(settings.caseTimeout.count()) + " s";
      early.type = "timeout";
      early.skipped = u"not run: a timeout ended the test sequence";
      result.status = kExitTimeout;
      break;
    case Why::kDeadline:
      early.said = "the session ran past its deadline of " +
                   std::to_string(settings.deadline.count()) + " s (TEST_TIMEOUT) " +
                   During(reader, "outside a test case");
      early.message = "the session ran past its deadline of " +
                      std::to_string(settings.deadline.count()) + " s";
      early.type = "timeout";
      early.skipped = u"not run: a timeout ended the test sequence";
      result.status = kExitTimeout;
      break;
    case Why::kStopped:
      early.said = platform::SignalName(stopSignal) + " stopped the session " +
                   During(reader, "outside a test case");
      early.message = "interrupted by " + platform::SignalName(stopSignal);
      early.type = "interrupted";
      early.skipped = u"not run: the session was interrupted";
      result.endAs = platform::ProcessEnd{true, stopSignal};
      break;
    case Why::kEnded:
      if (crashed) {
        // The worker's crash handler has named the case itself.
        early.message = how;
        early.prefix = "crashed: ";
        early.type = "crash";
        result.endAs = end;
      } else if (end.signalled) {
        early.said = "the test process was killed by " + platform::SignalName(end.code) + " " +
                     During(reader, "outside a test case");
        early.message = "killed by " + platform::SignalName(end.code);
        early.type = "signal";
        early.skipped = u"not run: the test process ended";
        result.status = kExitWorkerEnded;
      } else if (!result.countsKnown) {
        early.said = "the test process exited with status " + std::to_string(end.code) + " " +
                     During(reader, "before its session ended");
        early.message = "exited with status " + std::to_string(end.code);
        early.type = "exit";
        early.skipped = u"not run: the test process ended";
        result.status = kExitWorkerEnded;
      } else if (end.code != sentStatus) {
        early.said = "the test process exited with status " + std::to_string(end.code) +
                     " after its session, which ended with status " + std::to_string(sentStatus);
        result.status = kExitWorkerEnded;
      } else {
        result.clean = true;
        result.status = sentStatus;
      }
      break;
  }
  // Said at once: a worker may take its time to die.
  if (!early.said.empty()) errors << "vorn-console: " << early.said << std::endl;
  if (why != Why::kEnded) {
    worker.Kill();
    int ignored = 0;
    while (worker.Wait(-1, end, ignored) != platform::WorkerProcess::Wake::kEnded) {
    }
    reader.Drain(report.get());
  }
  if (report) {
    if (!result.clean && reader.InCase()) report->StartCase();
    const bool written = result.clean || early.message.empty()
                             ? report->Write(settings.junitPath, error)
                             : report->WriteEnded(settings.junitPath, early.prefix + early.message,
                                                  early.type, early.skipped, error);
    if (!written) {
      errors << "vorn-console: cannot write the JUnit report " << EscapedText(error) << std::endl;
      result.status = WorseStatus(static_cast<ExitStatus>(result.status), kExitError);
    }
  }
  return result;
}

bool RunStartedWorker(const std::function<int(RunChannelWriter&)>& work, int& status) {
  if (!platform::IsStartedWorker(kWorkerVariable)) return false;
  platform::SharedMemory shared;
  if (!shared.Adopt(kWorkerVariable)) {
    status = kExitError;
    return true;
  }
  RunChannelWriter channel(shared.Data(), shared.Size());
  status = work(channel);
  return true;
}

}  // namespace vorn_console
