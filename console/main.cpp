// vorn-console: loads the framework and test modules, then runs console lines against them.
#include <cstdint>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <ConsolePlatform/Terminal.h>
#include <Vorn/TestDriver.h>
#include <Vorn/UnitTesting.h>

#include "ConsoleOptions.h"
#include "ConsoleSession.h"
#include "Interactive.h"
#include "ModuleLoader.h"
#include "RunnerEnvironment.h"
#include "SelectionFilter.h"
#include "Watch.h"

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

// Starts the framework, loads the modules, runs the console lines (or standard input's) and
// stops the framework; returns the status to exit with.
vorn_console::ExitStatus Run(const vorn_console::ConsoleOptions& options) {
  // Taken before a module's code runs.
  vorn_console::RoundReport roundReport;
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
  if (filter) Vorn::TestDriver::Instance()->SetFilter(&*filter);
  Vorn::TestDriver::Instance()->SetIncludeDisabled(options.includeDisabled);
  {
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
    if (options.shuffle || options.seed) {
      // A seed the user can give back to --seed.
      const std::uint64_t seed =
          options.seed ? *options.seed : std::random_device()() % kSeedsDrawn;
      std::cerr << "vorn-console: shuffling with seed " << seed << std::endl;
      sessionOptions.shuffleSeed = seed;
    }
    sessionOptions.results.retry = options.retry != 0;
    vorn_console::ConsoleSession session(1, std::cerr, sessionOptions);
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
    roundReport.Send(session, modulesLoaded);
  }
  Vorn::UnitTesting::Terminate();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  vorn_console::ReserveStandardStreams(std::cerr);
  const std::vector<std::string> arguments =
      vorn_console::platform::CommandLineArguments(argc, argv);
  vorn_console::ConsoleOptions options;
  if (const auto status = vorn_console::ParseOptions(arguments, options, std::cout, std::cerr)) {
    return *status;
  }
  if (options.watch) {
    return vorn_console::RunWatch(
        {arguments, WatchOptionPositions(arguments), options.modules, options.lines.size()},
        std::cerr);
  }
  // Under a test runner such as Bazel: its shard and report, and the marker files it watches.
  const std::optional<vorn_console::RunnerEnvironment> environment =
      vorn_console::ReadRunnerEnvironment(std::cerr);
  if (!environment) return vorn_console::kExitError;
  vorn_console::ApplyRunnerEnvironment(*environment, options);
  vorn_console::ExitStatus status = vorn_console::kExitError;
  if (vorn_console::StartRunnerSession(*environment, std::cerr)) status = Run(options);
  if (!vorn_console::EndRunnerSession(*environment, std::cerr)) status = vorn_console::kExitError;
  return status;
}
