// A test module for the console under a test runner's environment:
//   Runner   MarkerIsThere (passes when the premature-exit file exists while it runs),
//            Aborts (ends the process at once, as a crash does)
#include <Vorn/VornUnitTesting.h>

#include <cstdlib>
#include <fstream>

namespace {

class MarkerIsThere : public Vorn::TestCaseBase {
 public:
  MarkerIsThere() : Vorn::TestCaseBase("MarkerIsThere") {}
  void Execute(Vorn::TestContext&) override {
    const char* path = std::getenv("TEST_PREMATURE_EXIT_FILE");
    if (path == nullptr || !std::ifstream(path).good()) {
      Vorn::ThrowTestFailure("the premature-exit file exists", "Runner.cpp", 16, "Execute");
    }
  }
};

class Aborts : public Vorn::TestCaseBase {
 public:
  Aborts() : Vorn::TestCaseBase("Aborts") {}
  void Execute(Vorn::TestContext&) override { std::_Exit(70); }
};

Vorn::Test* MakeRunner() {
  auto* runner = new Vorn::TestSuite("Runner");
  runner->AddTest(new MarkerIsThere);
  runner->AddTest(new Aborts);
  return runner;
}

const Vorn::TestRegistration registration("Runner", &MakeRunner);

}  // namespace
