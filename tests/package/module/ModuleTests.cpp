// The tests of a module built against the installed package. Each outcome is thrown here and
// classified by the installed framework, so type identity across the two modules is exercised:
//   Module
//     Checks      Passes, Fails
//     Throws      (a Vorn::Exception of this module's own)
//     Skipped     (never reached: the error before it stops the run)
#include <Vorn/VornUnitTesting.h>

#include <ostream>

namespace {

class Passes : public Vorn::TestCaseBase {
 public:
  Passes() : Vorn::TestCaseBase("Passes") {}
  void Execute(Vorn::TestContext& context) override {
    context.TraceOut() << u"written by the test body" << std::endl;
    VORN_CHECK(2 + 2 == 4);
  }
};

class Fails : public Vorn::TestCaseBase {
 public:
  Fails() : Vorn::TestCaseBase(tessil::utility::AsciiToUTF16("Fails")) {}
  // A fixed file and line, so that the expected output does not depend on where this file lies.
  void Execute(Vorn::TestContext&) override {
    Vorn::ThrowTestFailure("2 + 2 == 5", "ModuleTests.cpp", 27, "Execute");
  }
};

// An exception type the framework has never seen, known to it only through its base.
class ModuleError : public Vorn::Exception {
 public:
  ModuleError() : Vorn::Exception("unused") {}
  const char* What() const override { return "thrown by the module"; }
};

class Throws : public Vorn::TestCaseBase {
 public:
  Throws() : Vorn::TestCaseBase(Vorn::StdConstString::Adoptor::Adopt("Throws")) {}
  void Execute(Vorn::TestContext&) override { throw ModuleError(); }
};

class Skipped : public Vorn::TestCaseBase {
 public:
  Skipped() : Vorn::TestCaseBase("Skipped") {}
  void Execute(Vorn::TestContext&) override {}
};

Vorn::Test* MakeModule() {
  auto* checks = new Vorn::TestSuite("Checks");
  checks->AddTest(new Passes);
  checks->AddTest(new Fails);
  auto* module = new Vorn::TestSuite("Module");
  module->AddTest(checks);
  module->AddTest(new Throws);
  module->AddTest(new Skipped);
  return module;
}

const Vorn::TestRegistration registration("Module", &MakeModule);

}  // namespace
