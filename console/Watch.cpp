// Watch mode: rounds in child processes, file changes, settling, and the rounds' reports.
#include "Watch.h"

#include <ctime>
#include <ostream>
#include <sstream>

#include <ConsolePlatform/FileWatcher.h>
#include <ConsolePlatform/Interrupt.h>
#include "EscapedText.h"

#include "ExitStatus.h"

namespace vorn_console {
namespace {

// How long the modules must stay unchanged before a round starts: a linker writes its output in
// several steps.
constexpr int kSettleMs = 200;

constexpr char kNotLoaded[] = "not loaded";

std::vector<platform::FileStamp> StampsOf(const std::vector<std::string>& paths) {
  std::vector<platform::FileStamp> stamps;
  for (const std::string& path : paths) stamps.push_back(platform::StampOf(path));
  return stamps;
}

bool AllExist(const std::vector<platform::FileStamp>& stamps) {
  for (const platform::FileStamp& stamp : stamps) {
    if (!stamp.exists) return false;
  }
  return true;
}

// Waits for a change of a module, then until every module exists and none changed for
// kSettleMs; returns false when Ctrl-C came first.
bool WaitForSettledChange(platform::FileWatcher& watcher, platform::InterruptCatcher& catcher,
                          const std::vector<std::string>& modules) {
  if (!watcher.Wait(-1)) return false;
  std::vector<platform::FileStamp> last = StampsOf(modules);
  while (true) {
    const bool changed = watcher.Wait(kSettleMs);
    if (catcher.Interrupted()) return false;
    std::vector<platform::FileStamp> now = StampsOf(modules);
    if (!changed && now == last && AllExist(now)) return true;
    last = std::move(now);
  }
}

std::string TimeOfDay() {
  const std::time_t now = std::time(nullptr);
  char text[16] = "";
  if (const std::tm* local = std::localtime(&now)) {
    std::strftime(text, sizeof text, "%H:%M:%S", local);
  }
  return text;
}

// Says what a round did, from its report and its exit status.
std::string Outcome(const std::string& report, int status) {
  std::istringstream words(report);
  std::string run;
  std::string failed;
  unsigned long long runCount = 0;
  unsigned long long failedCount = 0;
  std::ostringstream text;
  if (words >> run >> runCount >> failed >> failedCount && run == "run" && failed == "failed") {
    text << runCount << " run, " << failedCount << " failed";
  } else if (report.compare(0, sizeof kNotLoaded - 1, kNotLoaded) == 0) {
    text << "a module did not load, waiting for a change";
  } else {
    text << "ended without a report";
  }
  text << ", status " << status;
  return text.str();
}

}  // namespace

const char kRoundReportVariable[] = "VORN_CONSOLE_ROUND_REPORT";

int RunWatch(const WatchSettings& settings, std::ostream& errors) {
  if (settings.modules.empty() || settings.lineCount == 0) {
    errors << "vorn-console: --watch needs a --module FILE and a COMMAND-LINE" << std::endl;
    return kExitError;
  }
  std::vector<std::string> plainRun;
  for (std::size_t i = 0; i < settings.arguments.size(); ++i) {
    bool watchOption = false;
    for (std::size_t at : settings.watchOptions) watchOption = watchOption || at == i;
    if (!watchOption) plainRun.push_back(settings.arguments[i]);
  }
  std::string program = platform::ExecutablePath();
  if (program.empty()) program = plainRun.front();

  platform::InterruptCatcher catcher;
  platform::FileWatcher watcher(settings.modules);
  int lastStatus = -1;
  for (int round = 1;; ++round) {
    platform::ChildProcess child;
    std::string error;
    if (!child.Start(program, plainRun, kRoundReportVariable, error)) {
      errors << "vorn-console: cannot start a round: " << EscapedText(error) << std::endl;
      return kExitError;
    }
    int status = 0;
    if (!child.Wait(status)) {
      // Ctrl-C from a terminal reaches the round too; a signal sent to this process alone
      // does not.
      child.Interrupt();
      break;
    }
    if (catcher.Interrupted()) break;
    lastStatus = status;
    errors << "vorn-console: " << TimeOfDay() << " round " << round << ": "
           << Outcome(child.Report(), status) << std::endl;
    if (!WaitForSettledChange(watcher, catcher, settings.modules)) break;
  }
  return lastStatus < 0 ? kExitError : lastStatus;
}

void RoundReport::Send(const SessionCounts& counts) {
  if (!channel_.IsOpen()) return;
  std::ostringstream text;
  if (counts.modulesLoaded) {
    text << "run " << counts.run << " failed " << counts.failed << "\n";
  } else {
    text << kNotLoaded << "\n";
  }
  channel_.Write(text.str());
}

}  // namespace vorn_console
