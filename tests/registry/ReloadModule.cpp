// A test module that a host loads, runs and unloads: RELOAD_NAME names its two top-level suites,
// one registered by hand and one by the macros. It writes no UTF-16 stream, so that the loader
// really unloads it.
#include <Vorn/Test.h>
#include <Vorn/TestMacros.h>
#include <Vorn/TestRegistry.h>
#include <Vorn/TestSuite.h>

namespace {

class Case : public Vorn::TestCaseBase {
 public:
  Case() : Vorn::TestCaseBase("Case") {}
  void Execute(Vorn::TestContext&) override {}
};

Vorn::Test* MakeHand() {
  auto* suite = new Vorn::TestSuite("Hand" RELOAD_NAME);
  suite->AddTest(new Case);
  return suite;
}

const Vorn::TestRegistration registration("Hand" RELOAD_NAME, &MakeHand);

}  // namespace

VORN_TEST("Macro" RELOAD_NAME, Case) { VORN_CHECK(1 + 1 == 2); }
