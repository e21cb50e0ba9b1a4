// Loading vorn-console's test modules and installing the tests they register.
#include "ModuleLoader.h"

#include <ostream>
#include <utility>

#include <Vorn/ExceptionDescription.h>
#include <Vorn/TestRegistry.h>
#include "EscapedText.h"

namespace vorn_console {

ModuleLoader::~ModuleLoader() {
  // A thread that a test left running may still be inside a module: unloading would pull the
  // code from under it. The process ends around the modules instead.
  for (platform::DynamicLibrary& module : modules_) module.Release();
}

bool ModuleLoader::Load(const std::vector<std::string>& files, std::ostream& errors, bool strict) {
  for (const std::string& file : files) {
    platform::DynamicLibrary module;
    std::string error;
    if (!module.Load(file, error)) {
      errors << "vorn-console: cannot load module: " << EscapedText(error) << std::endl;
      return false;
    }
    modules_.push_back(std::move(module));
  }
  // A factory may throw anything; whatever it is, the console reports it and stops.
  try {
    Vorn::TestRegistry::InstallRegisteredTests();
  } catch (...) {
    const Vorn::ExceptionDescription thrown = Vorn::DescribeCurrentException();
    errors << "vorn-console: installing the registered tests failed: "
           << (thrown.kind == Vorn::ErrorKind::kOther ? "an unknown exception"
                                                      : EscapedText(thrown.what))
           << std::endl;
    return false;
  }
  // CTest, JUnit readers and --exclude cannot tell two tests of one name apart.
  const std::vector<UTF16String> duplicates = Vorn::TestRegistry::DuplicateNames();
  for (const UTF16String& name : duplicates) {
    errors << "vorn-console: " << (strict ? "error" : "warning") << ": more than one test is named "
           << EscapedText(name) << std::endl;
  }
  return !strict || duplicates.empty();
}

}  // namespace vorn_console
