// A test module whose bodies turn the framework's own interface against the run they are in.
//
// The tree it adds:
//   Misuse    TerminateFramework, TerminateDriver, LocalStream, Install, Filter, WhatThrows,
//             Redirect.Away, Redirect.Next, After
#include <ostream>
#include <stdexcept>

#include <Vorn/VornUnitTesting.h>

#include "Cases.h"

// A foundation exception that has no text to give. Outside of the unnamed namespace, so that the
// report names its type alike on every platform.
namespace misuse {

class WhatThrows : public Vorn::Exception {
 public:
  WhatThrows() : Vorn::Exception("never read") {}
  const char* What() const override { throw std::runtime_error("inner"); }
};

}  // namespace misuse

namespace {

using misuse::WhatThrows;
using vorn_test::Case;
using vorn_test::Suite;

// A filter that takes everything.
class TakesAll : public Vorn::TestFilter {
 public:
  bool Accepts(const UTF16String&) override { return true; }
};

Vorn::Test* MakeExtra() { return Suite("Extra", {Case("Case")}); }

// The stream that Redirect.Away writes to instead of the request's; it lives on.
tessil::oUTF16StringStream& Elsewhere() {
  static tessil::oUTF16StringStream elsewhere;
  return elsewhere;
}

Vorn::Test* MakeMisuse() {
  return Suite(
      "Misuse",
      {Case("TerminateFramework", [](Vorn::TestContext&) { Vorn::UnitTesting::Terminate(); }),
       Case("TerminateDriver", [](Vorn::TestContext&) { Vorn::TestDriver::Terminate(); }),
       Case("LocalStream",
            [](Vorn::TestContext& context) {
              tessil::oUTF16StringStream local;
              context.SetTraceOut(local);
            }),
       Case("Install",
            [](Vorn::TestContext&) {
              // A new registration, so that an installation would append to the root suite
              // being walked.
              Vorn::TestRegistry::RegisterTest(u"Extra", &MakeExtra);
              Vorn::TestRegistry::InstallRegisteredTests();
            }),
       Case("Filter",
            [](Vorn::TestContext&) {
              TakesAll local;
              Vorn::TestDriver::Instance()->SetFilter(&local);
            }),
       Case("WhatThrows", [](Vorn::TestContext&) { throw WhatThrows(); }),
       Suite("Redirect", {Case("Away",
                               [](Vorn::TestContext& context) {
                                 context.TraceOut().rdbuf(Elsewhere().rdbuf());
                                 context.TraceOut() << u"written elsewhere" << std::endl;
                               }),
                          Case("Next",
                               [](Vorn::TestContext& context) {
                                 context.TraceOut() << u"written by the next case" << std::endl;
                               })}),
       Case("After", [](Vorn::TestContext& context) {
         context.TraceOut() << u"the framework is whole" << std::endl;
       })});
}

const Vorn::TestRegistration registerMisuse("Misuse", &MakeMisuse);

}  // namespace
