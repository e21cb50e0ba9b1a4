// A test module for the console's run options: names that share a prefix without sharing a
// segment, nested suites, and cases that fail only on their first executions.
//
// The tree it adds:
//   S       t1, t2, t10, t11, Fails
//   SX      t1
//   Deep    A (B (c), BC (d))
//   Flaky   Second (fails on its first execution), Third (fails on its first two), Always (fails
//           every time), Crash (throws std::runtime_error on its first execution), After
#include <Vorn/VornUnitTesting.h>

#include <stdexcept>

namespace {

class Passes : public Vorn::TestCaseBase {
 public:
  explicit Passes(const char* name) : Vorn::TestCaseBase(name) {}
  void Execute(Vorn::TestContext&) override {}
};

// Fails by a check on each of its first failures executions, then passes. The message names no
// source path of the build machine, so that the expected output is the same in every checkout.
class FailsFirst : public Vorn::TestCaseBase {
 public:
  FailsFirst(const char* name, int failures) : Vorn::TestCaseBase(name), failures_(failures) {}
  void Execute(Vorn::TestContext& context) override {
    ++executions_;
    context.TraceOut() << u"execution " << executions_ << std::endl;
    if (failures_ < 0 || executions_ <= failures_) {
      Vorn::ThrowTestFailure("execution > failures", "Selection.cpp", 30, "Execute");
    }
  }

 private:
  int failures_;
  int executions_ = 0;
};

// Ends the run with an error on its first execution and passes afterwards.
class CrashesFirst : public Vorn::TestCaseBase {
 public:
  CrashesFirst() : Vorn::TestCaseBase("Crash") {}
  void Execute(Vorn::TestContext&) override {
    if (++executions_ == 1) throw std::runtime_error("first execution");
  }

 private:
  int executions_ = 0;
};

Vorn::TestSuite* Suite(const char* name, std::initializer_list<Vorn::Test*> children) {
  auto* suite = new Vorn::TestSuite(name);
  for (Vorn::Test* child : children) suite->AddTest(child);
  return suite;
}

Vorn::Test* MakeS() {
  return Suite("S", {new Passes("t1"), new Passes("t2"), new Passes("t10"), new Passes("t11"),
                     new FailsFirst("Fails", -1)});
}

Vorn::Test* MakeSX() { return Suite("SX", {new Passes("t1")}); }

Vorn::Test* MakeDeep() {
  return Suite("Deep",
               {Suite("A", {Suite("B", {new Passes("c")}), Suite("BC", {new Passes("d")})})});
}

Vorn::Test* MakeFlaky() {
  return Suite("Flaky", {new FailsFirst("Second", 1), new FailsFirst("Third", 2),
                         new FailsFirst("Always", -1), new CrashesFirst, new Passes("After")});
}

// Registered in name order, the order in which they are installed.
const Vorn::TestRegistration registerDeep("Deep", &MakeDeep);
const Vorn::TestRegistration registerFlaky("Flaky", &MakeFlaky);
const Vorn::TestRegistration registerS("S", &MakeS);
const Vorn::TestRegistration registerSX("SX", &MakeSX);

}  // namespace
