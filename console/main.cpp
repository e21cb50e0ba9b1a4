// vorn-console: loads the framework and test modules, then runs console lines against them.
#include <iostream>
#include <string>
#include <vector>

#include <Vorn/VornUnitTesting.h>
#include <tessil/System.h>

#include "ConsoleSession.h"

namespace {

const char kUsage[] =
    "usage: vorn-console [--module FILE]... [--junit FILE] [--slowest N] [--allow-empty]\n"
    "                    [--no-progress] [--] [COMMAND-LINE]...\n"
    "\n"
    "Loads each test module in the order given, installs the tests they registered, then runs\n"
    "each COMMAND-LINE as one console line, in order; with none, reads lines from standard input.\n"
    "Lines such as \"test.list PATH\" and \"test.run PATH\"; \"help\" lists the commands.\n"
    "\n"
    "  --module FILE  load the test module FILE\n"
    "  --junit FILE   at the end, write every run line's results to FILE as JUnit XML\n"
    "  --slowest N    after each run line, list its N slowest tests on standard error\n"
    "  --allow-empty  a run line whose path selects no test is not an error\n"
    "  --no-progress  no progress line on standard error (shown only when standard error is\n"
    "                 a terminal and standard output is not)\n"
    "\n"
    "Exit status: 0 when every line ran and no test failed, 1 when a run reported a failed\n"
    "test, 2 for a usage error, a module that cannot be loaded, an unknown command, an\n"
    "error that left a command, a command that left the output stream failed, or a report\n"
    "that cannot be written, 3 when a run line's path selected no test. Where several\n"
    "apply, 2 wins over 1, and 1 over 3.\n";

// Reads the count of --slowest: decimal digits only.
bool ParseCount(const std::string& text, std::size_t& count) {
  if (text.empty() || text.size() > 9) return false;
  count = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return false;
    count = count * 10 + static_cast<std::size_t>(digit - '0');
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = tessil::system::CommandLineArguments(argc, argv);
  std::vector<std::string> modules;
  std::vector<std::string> lines;
  vorn_console::SessionOptions options;
  bool progress = true;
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
    } else if (argument == "--junit" || argument.compare(0, 8, "--junit=") == 0) {
      // The results' options: --junit FILE, --slowest N, --allow-empty, --no-progress.
      if (argument == "--junit" && i + 1 == arguments.size()) {
        std::cerr << "vorn-console: --junit needs a FILE\n" << kUsage;
        return vorn_console::kExitError;
      }
      options.junitPath = argument == "--junit" ? arguments[++i] : argument.substr(8);
    } else if (argument == "--slowest" || argument.compare(0, 10, "--slowest=") == 0) {
      const bool separate = argument == "--slowest";
      if ((separate && i + 1 == arguments.size()) ||
          !ParseCount(separate ? arguments[++i] : argument.substr(10), options.results.slowest)) {
        std::cerr << "vorn-console: --slowest needs a count N\n" << kUsage;
        return vorn_console::kExitError;
      }
    } else if (argument == "--allow-empty") {
      options.results.allowEmpty = true;
    } else if (argument == "--no-progress") {
      progress = false;
    } else {
      std::cerr << "vorn-console: unknown option " << argument << "\n" << kUsage;
      return vorn_console::kExitError;
    }
  }

  options.results.progress =
      progress && tessil::system::IsTerminal(2) && !tessil::system::IsTerminal(1);
  tessil::system::SetBinaryMode(1);
  vorn_console::ExitStatus status = vorn_console::kExitOk;
  std::vector<tessil::system::DynamicLibrary> loaded;
  Vorn::UnitTesting::Initialize();
  {
    vorn_console::ConsoleSession session(1, std::cerr, options);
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
    session.Finish();
    status = session.Status();
  }
  // The tests' code lives in the modules: the tree goes first, then the modules.
  Vorn::UnitTesting::Terminate();
  while (!loaded.empty()) loaded.pop_back();
  return status;
}
