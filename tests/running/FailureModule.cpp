// The cases of the failure module: every throw happens here, every catch in the framework.
#include "FailureModule.h"

#include <ostream>
#include <stdexcept>

#include <Vorn/VornUnitTesting.h>

namespace failure_module {
namespace {

// MakeSuite hands out a new tree of two suites, whose cases are mostly captureless lambdas kept as
// plain function pointers. The failing check has a class of its own and notes its line here as it
// runs. CheckLine reads that value back, so it answers 0 until the case has executed.
int checkLine = 0;

// A foundation exception defined in this module, answering its own What.
class ModuleException : public Vorn::Exception {
 public:
  ModuleException() : Vorn::Exception("base text") {}
  // Differs from the base text, so output shows whether the override was reached.
  const char* What() const override { return "derived text from the module"; }
};

class Case : public Vorn::TestCaseBase {
 public:
  using Body = void (*)(Vorn::TestContext&);
  Case(const char* name, Body body) : Vorn::TestCaseBase(name), body_(body) {}
  // Called unchecked, so a case needs a non-null body.
  void Execute(Vorn::TestContext& context) override { body_(context); }

 private:
  Body body_;
};

class Check : public Vorn::TestCaseBase {
 public:
  Check() : Vorn::TestCaseBase("Check") {}
  void Execute(Vorn::TestContext&) override {
    const int answer = 41;
    checkLine = __LINE__ + 1;
    VORN_CHECK(answer == 42);
  }
};

}  // namespace

Vorn::Test* MakeSuite() {
  auto* checks = new Vorn::TestSuite("Checks");
  checks->AddTest(new Case("Pass", [](Vorn::TestContext&) { VORN_CHECK(1 + 1 == 2); }));
  checks->AddTest(new Check);
  checks->AddTest(new Case("Guarded", [](Vorn::TestContext&) {
    // A failure is no foundation or standard exception: these handlers must let it pass.
    try {
      // Were either handler to match, the body would return normally and the case would pass.
      try {
        Vorn::ThrowTestFailure("guarded", "FailureModule", 7, "Guarded");
      } catch (const Vorn::Exception&) {
      }
    } catch (const std::exception&) {
    }
  }));
  checks->AddTest(new Case("Talks", [](Vorn::TestContext& context) {
    context.TraceOut() << u"written by the module" << std::endl;
  }));

  auto* errors = new Vorn::TestSuite("Errors");
  errors->AddTest(new Case("TestError", [](Vorn::TestContext&) { throw Vorn::TestError(); }));
  errors->AddTest(new Case("Foundation", [](Vorn::TestContext&) {
    throw Vorn::Exception("foundation text from the module");
  }));
  errors->AddTest(new Case("Derived", [](Vorn::TestContext&) { throw ModuleException(); }));
  errors->AddTest(new Case("Standard", [](Vorn::TestContext&) {
    throw std::runtime_error("standard text from the module");
  }));
  // An int matches no handler for a class type; only catch (...) or an int handler takes it.
  errors->AddTest(new Case("Integer", [](Vorn::TestContext&) { throw 42; }));

  auto* module = new Vorn::TestSuite("Module");
  module->AddTest(checks);
  module->AddTest(errors);
  return module;
}

// Expanded in the same source file as the check, so both spell the path alike.
const char* SourceFile() { return __FILE__; }

int CheckLine() { return checkLine; }

}  // namespace failure_module
