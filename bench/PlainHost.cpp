// vorn-bench-host: the smallest host of the framework, for measuring a run with no listener.
// Loads one test module and runs each argument as a console line into standard output, with none
// of vorn-console's own work: no run listener, no stream reset, no status.
//
// usage: vorn-bench-host MODULE LINE...
#include <iostream>
#include <string>

#include <ConsolePlatform/ConsoleOutputBuffer.h>
#include <ConsolePlatform/DynamicLibrary.h>
#include <Vorn/VornUnitTesting.h>
#include <tessil/Console.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: vorn-bench-host MODULE LINE...\n";
    return 2;
  }
  Vorn::UnitTesting::Initialize();
  vorn_console::platform::DynamicLibrary module;
  std::string error;
  if (!module.Load(argv[1], error)) {
    std::cerr << "vorn-bench-host: cannot load module: " << error << "\n";
    return 2;
  }
  Vorn::TestRegistry::InstallRegisteredTests();
  {
    vorn_console::platform::ConsoleOutputBuffer buffer(1);
    tessil::UTF16OutputStream out(&buffer);
    out.imbue(tessil::UTF16Locale());
    for (int i = 2; i < argc; ++i) {
      const std::string line = argv[i];
      const std::size_t space = line.find(' ');
      UTF16String name;
      UTF16String arguments;
      tessil::utility::UTF8ToUTF16(line.substr(0, space), name);
      if (space != std::string::npos)
        tessil::utility::UTF8ToUTF16(line.substr(space + 1), arguments);
      tessil::console::CommandRegistry::Invoke(name, arguments, out);
    }
    out.flush();
  }
  Vorn::UnitTesting::Terminate();
  return 0;
}
