// Loading vorn-console's test modules and installing the tests they register.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <ConsolePlatform/DynamicLibrary.h>

namespace vorn_console {

// Loads test modules and keeps them loaded to the end of the process: a thread that a test left
// running may still be inside one when the session ends. The tests' code lives in the modules:
// the framework's test tree must be gone (Vorn::UnitTesting::Terminate) before the loader is
// destroyed.
class ModuleLoader {
 public:
  ModuleLoader() = default;
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;
  // Leaves the modules loaded.
  ~ModuleLoader();

  // Loads each file in the order given, then installs the tests that the modules registered.
  // Reports the first failure on errors and returns false; what was loaded stays loaded. Then
  // names on errors each qualified name that more than one installed test has: a warning, or,
  // when strict, an error that makes it return false.
  bool Load(const std::vector<std::string>& files, std::ostream& errors, bool strict = false);

 private:
  std::vector<platform::DynamicLibrary> modules_;
};

}  // namespace vorn_console
