// vorn-console: loads the framework and test modules, then runs console lines against them.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <ConsolePlatform/CrashGuard.h>
#include <ConsolePlatform/Helpers.h>
#include <ConsolePlatform/Supervision.h>
#include <ConsolePlatform/Terminal.h>
#include <Vorn/TestDriver.h>
#include <Vorn/TestListener.h>
#include <Vorn/UnitTesting.h>

#include "ConsoleOptions.h"
#include "ConsoleSession.h"
#include "DeathCheckChild.h"
#include "EscapedText.h"
#include "Interactive.h"
#include "ModuleLoader.h"
#include "Resume.h"
#include "RunnerEnvironment.h"
#include "SelectionFilter.h"
#include "Supervisor.h"
#include "Watch.h"
#include "Watchdog.h"
#include "WorkerPool.h"

namespace {

// Drawn seeds are below it: counts of at most nine digits, as --seed takes.
constexpr std::uint64_t kSeedsDrawn = 1000000000;

// Returns where "--watch" stands among the options of the command line, so that a round's child
// gets the same command line without them.
std::vector<std::size_t> WatchOptionPositions(const std::vector<std::string>& arguments) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
    if (arguments[i] == "--watch") positions.push_back(i);
  }
  return positions;
}

// What a session is given besides the command line: the channel to its supervisor, or, without
// one, the limits its own watchdog keeps and the round report it sends itself.
struct SessionSetting {
  vorn_console::RunChannelWriter* channel = nullptr;
  // Where the session is taken up after a worker before this one ended; null for a new session.
  const vorn_console::ResumePoint* resume = nullptr;
  std::chrono::seconds caseTimeout{0};
  std::chrono::seconds deadline{0};
  vorn_console::RoundReport* roundReport = nullptr;
  // The child console of one death check, which exists to crash.
  bool deathCheck = false;
  // The program's command line, with which the helpers of --jobs start where they cannot be
  // forked; null for none.
  const std::vector<std::string>* commandLine = nullptr;
};

// Tells of a check that a thread left behind by its case made after the case ended, on one line.
void ReportLateFailure(const Vorn::LateFailure& failure) {
  static std::mutex lines;
  const std::lock_guard<std::mutex> lock(lines);
  std::cerr << "vorn-console: " << (failure.expectation ? "an expectation" : "a check") << " of "
            << vorn_console::EscapedText(failure.caseName)
            << " failed after the case ended: " << vorn_console::EscapedText(failure.message)
            << std::endl;
}

// Ends an unsupervised session whose case ran too long: names it, completes the report, exits.
[[noreturn]] void Expire(vorn_console::ConsoleSession* session, const SessionSetting& setting,
                         const UTF16String& running, bool deadline) {
  const std::string name = tessil::utility::UTF16ToUTF8(running);
  const std::string limit =
      std::to_string((deadline ? setting.deadline : setting.caseTimeout).count()) + " s";
  if (deadline) {
    std::cerr << "vorn-console: the session ran past its deadline of " << limit
              << " (TEST_TIMEOUT) " << (name.empty() ? "outside a test case" : "during " + name)
              << std::endl;
  } else {
    std::cerr << "vorn-console: " << name << " timed out after " << limit << std::endl;
  }
  if (session != nullptr) {
    session->Abandon(
        deadline ? "the session ran past its deadline of " + limit : "timed out after " + limit,
        "timeout", u"not run: a timeout ended the test sequence");
  }
  std::_Exit(vorn_console::kExitTimeout);
}

// Starts the framework, loads the modules, runs the console lines (or standard input's) and
// stops the framework; returns the status to exit with.
vorn_console::ExitStatus Run(const vorn_console::ConsoleOptions& options,
                             const SessionSetting& setting) {
  vorn_console::platform::SetBinaryMode(1);
  // Declared first, destroyed last: the tests' code lives in the modules, so the framework's
  // tree goes before them.
  vorn_console::ModuleLoader modules;
  // Set on the driver until Terminate, which forgets it with the driver.
  std::optional<vorn_console::SelectionFilter> filter =
      vorn_console::SelectionFilter::FromOptions(options);
  // At a terminal a filter is always set: Ctrl-C stops a run through it.
  const bool interactive = options.lines.empty() && !options.listCases &&
                           options.runCases.empty() && vorn_console::platform::IsTerminal(0);
  if (interactive && !filter) filter.emplace(false, std::vector<UTF16String>(), std::nullopt);
  vorn_console::ExitStatus status = vorn_console::kExitOk;
  Vorn::UnitTesting::Initialize();
  Vorn::SetLateFailureHandler(&ReportLateFailure);
  if (filter) Vorn::TestDriver::Instance()->SetFilter(&*filter);
  Vorn::TestDriver::Instance()->SetIncludeDisabled(options.includeDisabled);
  Vorn::TestDriver::Instance()->SetKeepGoing(options.keepGoing);
  {
    // Hears of a case's end before the session's listeners, and of its start after them.
    vorn_console::ConsoleSession* running = nullptr;
    std::unique_ptr<vorn_console::Watchdog> watchdog;
    if (setting.caseTimeout.count() != 0 || setting.deadline.count() != 0) {
      watchdog.reset(
          new vorn_console::Watchdog(setting.caseTimeout, setting.deadline,
                                     [&running, &setting](const UTF16String& name, bool deadline) {
                                       Expire(running, setting, name, deadline);
                                     }));
      Vorn::TestDriver::Instance()->AddListener(watchdog.get());
    }
    vorn_console::SessionOptions sessionOptions;
    sessionOptions.junitPath = options.junitPath;
    sessionOptions.results.allowEmpty = options.allowEmpty;
    sessionOptions.results.slowest = options.slowestCount;
    sessionOptions.results.progress = !options.noProgress &&
                                      vorn_console::platform::IsTerminal(2) &&
                                      !vorn_console::platform::IsTerminal(1);
    sessionOptions.results.filter = filter ? &*filter : nullptr;
    sessionOptions.repeat = options.repeat;
    sessionOptions.retry = options.retry;
    sessionOptions.jobs =
        options.jobs != 0 ? options.jobs : vorn_console::platform::AvailableProcessors();
    if (setting.resume != nullptr) {
      // The worker before this one drew it and said it.
      sessionOptions.shuffleSeed = setting.resume->position.seed;
    } else if (options.shuffle || options.seed) {
      // A seed the user can give back to --seed.
      const std::uint64_t seed =
          options.seed ? *options.seed : std::random_device()() % kSeedsDrawn;
      std::cerr << "vorn-console: shuffling with seed " << seed << std::endl;
      sessionOptions.shuffleSeed = seed;
    }
    sessionOptions.results.retry = options.retry != 0;
    sessionOptions.results.keepGoing = options.keepGoing;
    sessionOptions.channel = setting.channel;
    sessionOptions.resume = setting.resume;
    sessionOptions.guardCrashes = !setting.deathCheck;
    if (setting.commandLine != nullptr) sessionOptions.commandLine = *setting.commandLine;
    vorn_console::ConsoleSession session(1, std::cerr, sessionOptions);
    running = &session;
    if (watchdog) Vorn::TestDriver::Instance()->AddListener(watchdog->Starts());
    const bool modulesLoaded = modules.Load(options.modules, std::cerr, options.strict);
    if (!modulesLoaded) {
      session.Raise(vorn_console::kExitError);
    } else if (options.listCases) {
      session.ListCases(options.lines.empty() ? std::string() : options.lines.front());
    } else if (!options.runCases.empty()) {
      session.RunCases(options.runCases);
    } else if (!options.lines.empty()) {
      for (const std::string& line : options.lines) {
        if (!session.RunLine(line)) break;
      }
    } else if (interactive) {
      vorn_console::HistorySettings history;
      history.keep = !options.noHistory;
      history.file = options.historyFile;
      vorn_console::RunInteractive(session, history, *filter);
    } else {
      session.RunLines(std::cin, "");
    }
    session.Finish();
    status = session.Status();
    const vorn_console::RunCounts counts = session.Counts();
    const vorn_console::SessionCounts sent{counts.run, counts.failed, modulesLoaded};
    if (setting.channel != nullptr) setting.channel->SessionEnded(status, sent);
    if (setting.roundReport != nullptr) setting.roundReport->Send(sent);
    if (watchdog) {
      Vorn::TestDriver::Instance()->RemoveListener(watchdog->Starts());
      Vorn::TestDriver::Instance()->RemoveListener(watchdog.get());
    }
  }
  Vorn::UnitTesting::Terminate();
  return status;
}

// Runs the cases a pool of --jobs sends this helper, started as the program again (Windows): loads
// the modules and installs their tests as the test process did, and says nothing of them, which
// the test process has said.
[[noreturn]] void ServeAsHelper(const vorn_console::ConsoleOptions& options,
                                const std::vector<std::string>& arguments,
                                vorn_console::StartedHelper& helper) {
  vorn_console::platform::SetBinaryMode(1);
  vorn_console::platform::LetCrashesEndQuietly();
  vorn_console::OfferDeathCheckChildren(arguments);
  vorn_console::ModuleLoader modules;
  Vorn::UnitTesting::Initialize();
  Vorn::SetLateFailureHandler(&ReportLateFailure);
  Vorn::TestDriver::Instance()->SetIncludeDisabled(options.includeDisabled);
  Vorn::TestDriver::Instance()->SetKeepGoing(options.keepGoing);
  std::ostringstream said;
  if (!modules.Load(options.modules, said, options.strict)) std::_Exit(vorn_console::kExitError);
  helper.Serve();
}

// Runs the session as a supervisor's worker.
int Work(const vorn_console::ConsoleOptions& options, const std::vector<std::string>& arguments,
         vorn_console::RunChannelWriter& channel) {
  vorn_console::platform::EndWithParent();
  SessionSetting setting;
  setting.channel = &channel;
  setting.commandLine = &arguments;
  std::string left;
  std::optional<vorn_console::ResumePoint> resume;
  if (channel.TakeLeft(left)) {
    resume = vorn_console::DecodeResume(left);
    if (!resume) return vorn_console::kExitError;
    setting.resume = &*resume;
  }
  return Run(options, setting);
}

// Reads the lines of standard input into options, and adds them to the arguments of a worker
// started as a new program: so that a worker that takes the session up after another one finds
// every line, whatever the one before had read.
void TakeInputLines(vorn_console::ConsoleOptions& options, std::vector<std::string>& arguments) {
  std::string line;
  while (std::getline(std::cin, line)) options.lines.push_back(line);
  if (options.lines.empty()) return;
  if (std::find(arguments.begin() + 1, arguments.end(), "--") == arguments.end()) {
    arguments.push_back("--");
  }
  arguments.insert(arguments.end(), options.lines.begin(), options.lines.end());
}

}  // namespace

int main(int argc, char** argv) {
  vorn_console::ReserveStandardStreams(std::cerr);
  // A closed pipe on standard output is a failed write, reported as such.
  vorn_console::platform::IgnoreBrokenPipe();
  const std::vector<std::string> arguments =
      vorn_console::platform::CommandLineArguments(argc, argv);
  vorn_console::ConsoleOptions options;
  if (const auto status = vorn_console::ParseOptions(arguments, options, std::cout, std::cerr)) {
    return *status;
  }
  vorn_console::StartedHelper helper;
  if (helper.Adopt()) ServeAsHelper(options, arguments, helper);
  if (vorn_console::TakeDeathCheck(options)) {
    SessionSetting setting;
    setting.caseTimeout = std::chrono::seconds(options.timeoutSeconds);
    setting.deathCheck = true;
    return Run(options, setting);
  }
  vorn_console::OfferDeathCheckChildren(arguments);
  if (options.watch) {
    return vorn_console::RunWatch(
        {arguments, WatchOptionPositions(arguments), options.modules, options.lines.size()},
        std::cerr);
  }
  // Under a test runner such as Bazel: its shard and report, and the marker files it watches.
  std::optional<vorn_console::RunnerEnvironment> environment =
      vorn_console::ReadRunnerEnvironment(std::cerr);
  if (!environment) return vorn_console::kExitError;
  vorn_console::ApplyRunnerEnvironment(*environment, options);
  const auto work = [&options, &arguments](vorn_console::RunChannelWriter& channel) {
    return Work(options, arguments, channel);
  };
  int workerStatus = 0;
  if (vorn_console::RunStartedWorker(work, workerStatus)) return workerStatus;
  if (!vorn_console::ResolveRunnerPaths(*environment, options, std::cerr)) {
    return vorn_console::kExitError;
  }
  const std::chrono::seconds caseTimeout(options.timeoutSeconds);
  const std::chrono::seconds deadline(environment->timeoutSeconds);
  // Taken before a module's code runs, or a worker starts.
  vorn_console::RoundReport roundReport;
  if (!vorn_console::StartRunnerSession(*environment, std::cerr)) return vorn_console::kExitError;
  const bool supervised =
      !options.noSupervise && (!options.lines.empty() || !options.runCases.empty() ||
                               options.listCases || !vorn_console::platform::IsTerminal(0));
  if (!supervised) {
    SessionSetting setting;
    setting.caseTimeout = caseTimeout;
    setting.deadline = deadline;
    setting.roundReport = &roundReport;
    setting.commandLine = &arguments;
    vorn_console::ExitStatus status = Run(options, setting);
    if (!vorn_console::EndRunnerSession(*environment, std::cerr)) status = vorn_console::kExitError;
    return status;
  }
  vorn_console::SupervisorSettings settings;
  settings.arguments = arguments;
  settings.keepGoing = options.keepGoing;
  if (options.keepGoing && options.lines.empty() && options.runCases.empty() &&
      !options.listCases) {
    TakeInputLines(options, settings.arguments);
  }
  settings.junitPath = options.junitPath;
  settings.caseTimeout = caseTimeout;
  settings.deadline = deadline;
  vorn_console::SupervisedEnd end = vorn_console::Supervise(settings, work, std::cerr);
  if (end.countsKnown) roundReport.Send(end.counts);
  // The premature-exit file stays when the session did not end as it should.
  if (end.clean && !vorn_console::EndRunnerSession(*environment, std::cerr)) {
    end.status = vorn_console::kExitError;
  }
  if (end.endAs) vorn_console::platform::EndAs(*end.endAs);
  return end.status;
}
