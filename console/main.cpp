// vorn-console: loads the framework and test modules, then runs console lines against them.
#include <iostream>
#include <string>
#include <vector>

#include <Vorn/UnitTesting.h>
#include <tessil/System.h>

#include "ConsoleOptions.h"
#include "ConsoleSession.h"
#include "ModuleLoader.h"

namespace {

// Starts the framework, loads the modules, runs the console lines (or standard input's) and
// stops the framework; returns the status to exit with.
vorn_console::ExitStatus Run(const vorn_console::ConsoleOptions& options) {
  tessil::system::SetBinaryMode(1);
  // Declared first, destroyed last: the tests' code lives in the modules, so the framework's
  // tree goes before them.
  vorn_console::ModuleLoader modules;
  vorn_console::ExitStatus status = vorn_console::kExitOk;
  Vorn::UnitTesting::Initialize();
  {
    vorn_console::ConsoleSession session(1, std::cerr);
    if (!modules.Load(options.modules, std::cerr)) {
      session.Raise(vorn_console::kExitError);
    } else if (!options.lines.empty()) {
      for (const std::string& line : options.lines) {
        if (!session.RunLine(line)) break;
      }
    } else {
      const bool interactive = tessil::system::IsTerminal(0);
      session.RunLines(std::cin, interactive ? "vorn> " : "");
    }
    status = session.Status();
  }
  Vorn::UnitTesting::Terminate();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = tessil::system::CommandLineArguments(argc, argv);
  vorn_console::ConsoleOptions options;
  if (const auto status = vorn_console::ParseOptions(arguments, options, std::cout, std::cerr)) {
    return *status;
  }
  return Run(options);
}
