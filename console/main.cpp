// vorn-console: loads the framework and test modules, then runs console lines against them.
#include <iostream>
#include <string>
#include <vector>

#include <Vorn/VornUnitTesting.h>
#include <tessil/System.h>

#include "ConsoleSession.h"

namespace {

const char kUsage[] =
    "usage: vorn-console [--module FILE]... [--] [COMMAND-LINE]...\n"
    "\n"
    "Loads each test module in the order given, installs the tests they registered, then runs\n"
    "each COMMAND-LINE as one console line, in order; with none, reads lines from standard input.\n"
    "Lines such as \"test.list PATH\" and \"test.run PATH\"; \"help\" lists the commands.\n"
    "\n"
    "Exit status: 0 when every line ran and no test failed, 1 when a run reported a failed\n"
    "test, 2 for a usage error, a module that cannot be loaded, an unknown command, or an\n"
    "error that left a command.\n";

}  // namespace

int main(int argc, char** argv) {
  vorn_console::ReserveStandardStreams(std::cerr);
  const std::vector<std::string> arguments = tessil::system::CommandLineArguments(argc, argv);
  std::vector<std::string> modules;
  std::vector<std::string> lines;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      lines.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      std::cout << kUsage;
      return vorn_console::kExitOk;
    } else if (argument == "--module") {
      if (i + 1 == arguments.size()) {
        std::cerr << "vorn-console: --module needs a FILE\n" << kUsage;
        return vorn_console::kExitError;
      }
      modules.push_back(arguments[++i]);
    } else if (argument.compare(0, 9, "--module=") == 0) {
      modules.push_back(argument.substr(9));
    } else {
      std::cerr << "vorn-console: unknown option " << argument << "\n" << kUsage;
      return vorn_console::kExitError;
    }
  }

  tessil::system::SetBinaryMode(1);
  vorn_console::ExitStatus status = vorn_console::kExitOk;
  std::vector<tessil::system::DynamicLibrary> loaded;
  Vorn::UnitTesting::Initialize();
  {
    vorn_console::ConsoleSession session(1, std::cerr);
    bool modulesLoaded = true;
    for (const std::string& module : modules) {
      tessil::system::DynamicLibrary library;
      std::string error;
      if (!library.Load(module, error)) {
        std::cerr << "vorn-console: cannot load module: " << error << std::endl;
        session.Raise(vorn_console::kExitError);
        modulesLoaded = false;
        break;
      }
      loaded.push_back(std::move(library));
    }
    if (modulesLoaded) {
      try {
        Vorn::TestRegistry::InstallRegisteredTests();
      } catch (const std::exception& error) {
        std::cerr << "vorn-console: installing the registered tests failed: " << error.what()
                  << std::endl;
        session.Raise(vorn_console::kExitError);
        modulesLoaded = false;
      }
    }
    if (modulesLoaded) {
      if (!lines.empty()) {
        for (const std::string& line : lines) {
          if (!session.RunLine(line)) break;
        }
      } else {
        const bool interactive = tessil::system::IsTerminal(0);
        session.RunLines(std::cin, interactive ? "vorn> " : "");
      }
    }
    status = session.Status();
  }
  // The tests' code lives in the modules: the tree goes first, then the modules.
  Vorn::UnitTesting::Terminate();
  while (!loaded.empty()) loaded.pop_back();
  return status;
}
