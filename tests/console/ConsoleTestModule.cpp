// A test module for the console's own tests: a failing case and cases named outside the basic
// plane, registered as the module is loaded.
//
// The tree it adds:
//   Clefs    G<U+1D11E>, F<U+1D122>
//   Mixed    Passes, Fails
#include <Vorn/VornUnitTesting.h>

namespace {

class Passes : public Vorn::TestCaseBase {
 public:
  Passes() : Vorn::TestCaseBase("Passes") {}
  void Execute(Vorn::TestContext&) override { VORN_CHECK(2 + 2 == 4); }
};

class Fails : public Vorn::TestCaseBase {
 public:
  Fails() : Vorn::TestCaseBase("Fails") {}
  // Reported by hand rather than through VORN_CHECK: the message then names no source path of
  // the build machine, and the expected output stays the same in every checkout.
  void Execute(Vorn::TestContext&) override {
    Vorn::ThrowTestFailure("2 + 2 == 5", "Mixed.cpp", 42, "Execute");
  }
};

// A case whose name is given in UTF-16, as a name outside ASCII must be.
class Clef : public Vorn::TestCaseBase {
 public:
  explicit Clef(const char16_t* name) : Vorn::TestCaseBase(UTF16String(name)) {}
  void Execute(Vorn::TestContext&) override {}
};

Vorn::Test* MakeMixed() {
  auto* mixed = new Vorn::TestSuite("Mixed");
  mixed->AddTest(new Passes);
  mixed->AddTest(new Fails);
  return mixed;
}

Vorn::Test* MakeClefs() {
  auto* clefs = new Vorn::TestSuite("Clefs");
  clefs->AddTest(new Clef(u"G\U0001D11E"));
  clefs->AddTest(new Clef(u"F\U0001D122"));
  return clefs;
}

const Vorn::TestRegistration registerMixed("Mixed", &MakeMixed);
const Vorn::TestRegistration registerClefs("Clefs", &MakeClefs);

}  // namespace
