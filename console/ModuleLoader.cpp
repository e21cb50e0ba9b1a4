// Loading vorn-console's test modules and installing the tests they register.
#include "ModuleLoader.h"

#include <ostream>
#include <utility>

#include <Vorn/ExceptionDescription.h>
#include <Vorn/TestRegistry.h>

namespace vorn_console {

ModuleLoader::~ModuleLoader() {
  while (!modules_.empty()) modules_.pop_back();
}

bool ModuleLoader::Load(const std::vector<std::string>& files, std::ostream& errors) {
  for (const std::string& file : files) {
    platform::DynamicLibrary module;
    std::string error;
    if (!module.Load(file, error)) {
      errors << "vorn-console: cannot load module: " << error << std::endl;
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
           << (thrown.kind == Vorn::ErrorKind::kOther ? "an unknown exception" : thrown.what)
           << std::endl;
    return false;
  }
  return true;
}

}  // namespace vorn_console
