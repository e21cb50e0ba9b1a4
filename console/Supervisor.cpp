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
#include "Resume.h"

namespace vorn_console {

const char kWorkerVariable[] = "VORN_CONSOLE_WORKER_BLOCK";

namespace {

using Clock = std::chrono::steady_clock;

// How often the supervisor looks at the channel while it has a report to take in, and while a
// timeout is to be watched. The ring holds some 300,000 quiet passes: a worker waits for room
// only when a case's output fills it.
constexpr int kReportPollMs = 20;
constexpr int kTimeoutPollMs = 50;

std::string Utf8(const UTF16String& text) { return tessil::utility::UTF16ToUTF8(text); }

// Where the session was: "during root.A.B", or outside of a case.
std::string During(const RunChannelReader& reader, const char* outside) {
  return reader.InCase() ? "during " + Utf8(reader.Running()) : outside;
}

// Waits for the worker until it ended, a case ran past the timeout, the session past its
// deadline (counted from start), or a signal asked the console to stop; takes in the channel's
// report events meanwhile. Sets end when the worker ended, stopSignal when a signal came, and
// caseStart to when the supervisor first saw the last case that started.
WorkerWake Watch(platform::WorkerProcess& worker, RunChannelReader& reader, JUnitReport* report,
                 const SupervisorSettings& settings, Clock::time_point start,
                 platform::ProcessEnd& end, int& stopSignal, Clock::time_point& caseStart) {
  const bool timed = settings.caseTimeout.count() != 0 || settings.deadline.count() != 0;
  const int pollMs = report != nullptr ? kReportPollMs : timed ? kTimeoutPollMs : -1;
  std::uint64_t seenStarted = 0;
  caseStart = Clock::now();
  while (true) {
    const auto wake = worker.Wait(pollMs, end, stopSignal);
    reader.Drain(report);
    const Clock::time_point now = Clock::now();
    const std::uint64_t started = reader.Started();
    if (started != seenStarted) {
      seenStarted = started;
      caseStart = now;
    }
    if (wake == platform::WorkerProcess::Wake::kEnded) return WorkerWake::kEnded;
    if (wake == platform::WorkerProcess::Wake::kStop) return WorkerWake::kStopped;
    if (settings.caseTimeout.count() != 0 && reader.InCase() &&
        now - caseStart >= settings.caseTimeout) {
      return WorkerWake::kTimedOut;
    }
    if (settings.deadline.count() != 0 && now - start >= settings.deadline) {
      return WorkerWake::kDeadline;
    }
  }
}

}  // namespace

WorkerLoss DescribeLoss(WorkerWake wake, const platform::ProcessEnd& end, int stopSignal,
                        const RunChannelReader& reader, const SupervisorSettings& settings,
                        bool& clean) {
  clean = false;
  WorkerLoss loss;
  loss.status = kExitError;
  loss.inCase = reader.InCase();
  if (loss.inCase) loss.running = reader.Running();
  int sentStatus = 0;
  SessionCounts counts;
  const bool countsKnown = reader.SessionEnded(sentStatus, counts);
  std::string how;
  const bool crashed = reader.Crashed(how);
  switch (wake) {
    case WorkerWake::kTimedOut:
      loss.said = Utf8(reader.Running()) + " timed out after " +
                  std::to_string(settings.caseTimeout.count()) + " s";
      loss.message = "timed out after " + std::to_string(settings.caseTimeout.count()) + " s";
      loss.type = "timeout";
      loss.skipped = u"not run: a timeout ended the test sequence";
      loss.status = kExitTimeout;
      loss.caseAlone = true;
      break;
    case WorkerWake::kDeadline:
      loss.said = "the session ran past its deadline of " +
                  std::to_string(settings.deadline.count()) + " s (TEST_TIMEOUT) " +
                  During(reader, "outside a test case");
      loss.message = "the session ran past its deadline of " +
                     std::to_string(settings.deadline.count()) + " s";
      loss.type = "timeout";
      loss.skipped = u"not run: a timeout ended the test sequence";
      loss.status = kExitTimeout;
      break;
    case WorkerWake::kStopped:
      loss.said = platform::SignalName(stopSignal) + " stopped the session " +
                  During(reader, "outside a test case");
      loss.message = "interrupted by " + platform::SignalName(stopSignal);
      loss.type = "interrupted";
      loss.skipped = u"not run: the session was interrupted";
      loss.endAs = platform::ProcessEnd{true, stopSignal};
      break;
    case WorkerWake::kEnded:
      if (crashed) {
        // The worker's crash handler has named the case itself.
        loss.message = how;
        loss.prefix = "crashed: ";
        loss.type = "crash";
        loss.endAs = end;
        loss.caseAlone = loss.inCase;
      } else if (end.signalled) {
        loss.said = "the test process was killed by " + platform::SignalName(end.code) + " " +
                    During(reader, "outside a test case");
        loss.message = "killed by " + platform::SignalName(end.code);
        loss.type = "signal";
        loss.skipped = u"not run: the test process ended";
        loss.status = kExitWorkerEnded;
        loss.caseAlone = loss.inCase;
      } else if (!countsKnown) {
        loss.said = "the test process exited with status " + std::to_string(end.code) + " " +
                    During(reader, "before its session ended");
        loss.message = "exited with status " + std::to_string(end.code);
        loss.type = "exit";
        loss.skipped = u"not run: the test process ended";
        loss.status = kExitWorkerEnded;
        loss.caseAlone = loss.inCase;
      } else if (end.code != sentStatus) {
        loss.said = "the test process exited with status " + std::to_string(end.code) +
                    " after its session, which ended with status " + std::to_string(sentStatus);
        loss.status = kExitWorkerEnded;
      } else {
        clean = true;
        loss.status = sentStatus;
      }
      break;
  }
  return loss;
}

SupervisedEnd Supervise(const SupervisorSettings& settings,
                        const std::function<int(RunChannelWriter&)>& work, std::ostream& errors) {
  SupervisedEnd result;
  result.status = kExitError;
  std::string error;
  std::unique_ptr<platform::SharedMemory> shared(new platform::SharedMemory);
  if (!shared->Create(kRunChannelSize, error)) {
    errors << "vorn-console: " << error << std::endl;
    return result;
  }
  std::string program = platform::ExecutablePath();
  if (program.empty() && !settings.arguments.empty()) program = settings.arguments.front();
  // Without a report to write, a session that keeps going still keeps its results, to know how
  // far a run came when a worker ends in it.
  std::unique_ptr<JUnitReport> report;
  if (!settings.junitPath.empty() || settings.keepGoing) {
    report.reset(new JUnitReport(nullptr, platform::HostName(), std::string()));
  }
  const Clock::time_point start = Clock::now();
  platform::WorkerProcess worker;
  while (true) {
    switch (worker.Start(program, settings.arguments, kWorkerVariable, *shared, error)) {
      case platform::WorkerProcess::Role::kWorker: {
        RunChannelWriter channel(shared->Data(), shared->Size());
        std::exit(work(channel));
      }
      case platform::WorkerProcess::Role::kFailed:
        errors << "vorn-console: " << error << std::endl;
        return result;
      case platform::WorkerProcess::Role::kSupervisor:
        break;
    }
    RunChannelReader reader(shared->Data(), shared->Size());
    platform::ProcessEnd end;
    int stopSignal = 0;
    Clock::time_point caseStart;
    const WorkerWake wake =
        Watch(worker, reader, report.get(), settings, start, end, stopSignal, caseStart);
    int sentStatus = 0;
    result.countsKnown = reader.SessionEnded(sentStatus, result.counts);
    WorkerLoss loss = DescribeLoss(wake, end, stopSignal, reader, settings, result.clean);
    // Said at once: a worker may take its time to die.
    if (!loss.said.empty()) errors << "vorn-console: " << loss.said << std::endl;
    if (wake != WorkerWake::kEnded) {
      worker.Kill();
      int ignored = 0;
      while (worker.Wait(-1, end, ignored) != platform::WorkerProcess::Wake::kEnded) {
      }
      reader.Drain(report.get());
    }
    if (settings.keepGoing && loss.caseAlone) {
      // A new worker takes the session up after the lost case, in a block of its own.
      ResumePoint point;
      point.position = reader.Position();
      point.run.lost = loss.LogLine();
      point.run.lostType = loss.type;
      point.run.lostTime =
          std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - caseStart);
      std::unique_ptr<platform::SharedMemory> next(new platform::SharedMemory);
      if (ResumeOf(report->Model(), loss.running, point.run) &&
          next->Create(kRunChannelSize, error) &&
          RunChannelReader(next->Data(), next->Size()).Leave(EncodeResume(point))) {
        shared = std::move(next);
        continue;
      }
      errors << "vorn-console: the session cannot go on in a new test process" << std::endl;
    }
    result.status = loss.status;
    result.endAs = loss.endAs;
    if (report && !settings.junitPath.empty()) {
      if (!result.clean && reader.InCase()) report->StartCase();
      const bool written = result.clean || loss.message.empty()
                               ? report->Write(settings.junitPath, error)
                               : report->WriteEnded(settings.junitPath, loss.LogLine(), loss.type,
                                                    loss.skipped, error);
      if (!written) {
        errors << "vorn-console: cannot write the JUnit report " << EscapedText(error) << std::endl;
        result.status = WorseStatus(static_cast<ExitStatus>(result.status), kExitError);
      }
    }
    return result;
  }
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
