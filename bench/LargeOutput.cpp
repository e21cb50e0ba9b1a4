// A module of one case that writes 200 MB of output: the JUnit report's memory figure
// (bench/junit-output.sh) runs it through vorn-console --junit.
#include <ostream>

#include <Vorn/VornUnitTesting.h>

namespace {

class LargeOutput : public Vorn::TestCaseBase {
 public:
  LargeOutput() : Vorn::TestCaseBase("Writes200MB") {}
  void Execute(Vorn::TestContext& context) override {
    // 2,000,000 lines of 100 bytes.
    const UTF16String line = tessil::utility::AsciiToUTF16(
        "output of a chatty test case, one hundred bytes a line, with markup to escape: <&> "
        "0123456789abcdef\n");
    tessil::UTF16OutputStream& out = context.TraceOut();
    for (int i = 0; i < 2000000; ++i) out << line;
    out << std::flush;
  }
};

Vorn::Test* MakeOutput() {
  auto* suite = new Vorn::TestSuite("Output");
  suite->AddTest(new LargeOutput);
  return suite;
}

const Vorn::TestRegistration registerOutput("Output", &MakeOutput);

}  // namespace
