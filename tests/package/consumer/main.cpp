// A test author's program built against the installed package: a small tree, a visitor of its
// own, a listing request and a failure, all written to a UTF-16 string stream.
#include <Vorn/VornUnitTesting.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

namespace {

// The inherited constructors let a case be named by a narrow literal or by a UTF-16 string; the
// tree below uses both forms.
class Passing : public Vorn::TestCaseBase {
 public:
  using Vorn::TestCaseBase::TestCaseBase;
  void Execute(Vorn::TestContext&) override {}
};

// Writes the name of every case it reaches; the suite hooks are the defaults.
class NameWriter : public Vorn::TestVisitor {
 public:
  explicit NameWriter(tessil::UTF16OutputStream& out) : out_(out) {}

  bool Visit(Vorn::TestCaseBase& testCase) override {
    out_ << u"case " << testCase.Name() << std::endl;
    ++count_;
    return true;
  }

  int Count() const { return count_; }

 private:
  // Held by reference, so the stream must outlive the visitor.
  tessil::UTF16OutputStream& out_;
  int count_ = 0;
};

Vorn::Test* MakeParserSuite() {
  auto* suite = new Vorn::TestSuite(std::string("Parser"));
  suite->AddTest(new Passing("Overflow"));
  suite->AddTest(new Passing(tessil::utility::AsciiToUTF16("Underflow")));
  return suite;
}

Vorn::Test* MakeSmoke() { return new Passing("Smoke"); }

// The exact UTF-8 text that main compares its whole output with, so the order of its steps
// matters. Truth values appear as 1 because the stream prints a bool as a number. Smoke is
// registered too but has no line here, since the listing asks for Parser alone.
const char kExpected[] =
    "case Overflow\n"
    "case Underflow\n"
    "case Standalone\n"
    "visited 3 cases, walk 1, enter 1, leave 1\n"
    "int64 -9000000000 min -9223372036854775808 uint64 18446744073709551615\n"
    "failure: 1 + 1 == 3; file: main.cpp; line: 12; function: main\n"
    "Installed tests (Parser):\n"
    "-------------------------\n"
    "Parser.Overflow\n"
    "Parser.Underflow\n"
    "\n";

}  // namespace

int main() {
  tessil::oUTF16StringStream out;

  {
    // The root is a local and nothing here deletes the nodes added to it, so parser stays valid
    // for the direct hook calls until the block ends.
    Vorn::TestSuite root("Consumer");
    auto* parser = new Vorn::TestSuite(std::string("Parser"));
    parser->AddTest(new Passing("Overflow"));
    parser->AddTest(new Passing(tessil::utility::AsciiToUTF16("Underflow")));
    root.AddTest(parser);
    root.AddTest(new Passing("Standalone"));

    NameWriter writer(out);
    const bool walked = root.Accept(writer);
    // Calls the inherited default hooks directly. They write nothing and leave the count at 3.
    const bool entered = writer.VisitEnter(*parser);
    const bool left = writer.VisitLeave(*parser);
    out << "visited " << writer.Count() << " cases, walk " << walked << ", enter " << entered
        << ", leave " << left << std::endl;
  }

  // These values do not fit in 32 bits, so a stream that narrowed them would change the text.
  out << "int64 " << std::int64_t{-9000000000} << " min "
      << std::numeric_limits<std::int64_t>::min() << " uint64 "
      << std::numeric_limits<std::uint64_t>::max() << std::endl;

  try {
    // The file and line are fixed text, so edits to this source do not change the expected output.
    // If nothing were thrown, the failure line would be missing and the comparison would fail.
    Vorn::ThrowTestFailure("1 + 1 == 3", "main.cpp", 12, "main");
  } catch (const Vorn::TestFailure& failure) {
    out << "failure: " << failure.Message() << std::endl;
  }

  Vorn::TestRegistry::RegisterTest(u"Parser", &MakeParserSuite);
  Vorn::TestRegistry::RegisterTest(u"Smoke", &MakeSmoke);
  Vorn::TestRegistry::InstallRegisteredTests();
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  // List takes only a path, so the context must be given its stream first.
  driver->Context().SetTraceOut(out);
  driver->List(u"Parser");
  // Ends the driver while the stream its context was given still exists.
  Vorn::TestDriver::Terminate();

  const std::string text = tessil::utility::UTF16ToUTF8(out.str());
  // Written before the check, so that a mismatch still shows the actual text.
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (!out.good() || text != kExpected) {
    std::fputs("vorn-package-consumer: the output is not the expected text\n", stderr);
    return 1;
  }
  return 0;
}
