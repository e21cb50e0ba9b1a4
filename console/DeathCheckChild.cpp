// Death checks in a child console: the parent's runner and the child's statement.
#include "DeathCheckChild.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <ConsolePlatform/ChildProcess.h>
#include <ConsolePlatform/CrashGuard.h>
#include <ConsolePlatform/Files.h>
#include <ConsolePlatform/Terminal.h>
#include <Vorn/DeathChecks.h>

#include "ConsoleOptions.h"

namespace vorn_console {
namespace {

// The case of the death check a child console runs, and "INDEX/SUBCASE-PATH" of the check in it.
const char kCaseVariable[] = "VORN_CONSOLE_DEATH_CASE";
const char kCheckVariable[] = "VORN_CONSOLE_DEATH_CHECK";

// Written by the child on standard error just before the statement: what the console wrote before
// it is not the statement's, and a child that never wrote it never reached the check.
const char kStatementMark[] = "\x1evorn-console: the death check's statement runs\x1e\n";

std::vector<std::string>& CommandLine() {
  static std::vector<std::string> arguments;
  return arguments;
}

tessil::system::ChildEnd RunDeathCheck(const Vorn::DeathCheckSite& site) {
  tessil::system::ChildEnd end;
  const std::vector<std::string>& arguments = CommandLine();
  std::string program = platform::ExecutablePath();
  if (program.empty() && !arguments.empty()) program = arguments.front();
  platform::ChildProcess child;
  std::string error;
  const std::vector<std::string> variables{
      std::string(kCaseVariable) + "=" + site.caseName,
      std::string(kCheckVariable) + "=" + std::to_string(site.index) + "/" + site.subcase};
  if (!child.StartCapturingErrors(program, arguments, variables, error)) {
    end.errors = "no child console could run it: " + error;
    return end;
  }
  int status = 0;
  // Ctrl-C stops the child with this console.
  while (!child.Wait(status)) child.Interrupt();
  const std::string errors = child.Report();
  const std::size_t mark = errors.find(kStatementMark);
  if (mark == std::string::npos) {
    end.errors = "the child console ended before the check, with status " + std::to_string(status);
    return end;
  }
  end.ran = true;
  end.code = status;
  end.errors = errors.substr(mark + sizeof kStatementMark - 1);
  return end;
}

[[noreturn]] void RunStatement(void (*statement)(void*), void* argument) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // The statement's bytes arrive as written, line ends too.
  platform::SetBinaryMode(2);
  platform::LetCrashesEndQuietly();
  std::fputs(kStatementMark, stderr);
  std::fflush(stderr);
  // What the statement writes gets out before a crash can end it: some runtimes buffer standard
  // error when it is a pipe.
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  try {
    statement(argument);
  } catch (...) {
  }
  std::cerr.flush();
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace

void OfferDeathCheckChildren(const std::vector<std::string>& arguments) {
  CommandLine() = arguments;
  Vorn::SetDeathCheckRunner(&RunDeathCheck);
}

bool TakeDeathCheck(ConsoleOptions& options) {
  std::string caseName;
  std::string check;
  if (!platform::EnvironmentVariable(kCaseVariable, caseName) ||
      !platform::EnvironmentVariable(kCheckVariable, check)) {
    return false;
  }
  Vorn::DeathCheckSite site;
  site.caseName = caseName;
  const std::size_t slash = check.find('/');
  const std::optional<std::size_t> index = ParseCount(check.substr(0, slash));
  if (slash == std::string::npos || !index) return false;
  site.index = *index;
  site.subcase = check.substr(slash + 1);
  Vorn::SetDeathCheckToRun(site, &RunStatement);
  ConsoleOptions only;
  only.modules = options.modules;
  only.runCases.push_back(caseName);
  only.includeDisabled = true;
  only.allowEmpty = true;
  only.noProgress = true;
  only.noSupervise = true;
  only.noHistory = true;
  only.timeoutSeconds = options.timeoutSeconds;
  options = only;
  return true;
}

}  // namespace vorn_console
