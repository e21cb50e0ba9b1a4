// A test module for the console's results: bodies that tamper with the output stream, a case
// named like a summary line, a run that an exception ends, and texts that are hard to put in XML.
//
// The tree it adds:
//   "    3 test(s) failed."   a passing case at the root
//   Escapes   Markup, Controls, Surrogates, BadBytes
//   Long      Text, Huge
//   Report    Passes, FailsCheck, Talks, Throws, After, Later.Deep
//   Stream    UnitbufFails, ShowposFails, BadbitFails, WritesSummaryText, SetsFormat
#include <ios>
#include <ostream>
#include <stdexcept>
#include <string>

#include <Vorn/VornUnitTesting.h>

namespace {

using Body = void (*)(Vorn::TestContext&);

// A case whose body is a plain function; its name is UTF-16, as a name outside ASCII must be.
class FunctionCase : public Vorn::TestCaseBase {
 public:
  FunctionCase(const UTF16String& name, Body body) : Vorn::TestCaseBase(name), body_(body) {}
  FunctionCase(const char* name, Body body) : Vorn::TestCaseBase(name), body_(body) {}
  void Execute(Vorn::TestContext& context) override { body_(context); }

 private:
  Body body_;
};

// Fails by hand rather than through VORN_CHECK, so that no path of the build machine shows.
void Fail(const char* text) { Vorn::ThrowTestFailure(text, "Results.cpp", 7, "Execute"); }

void Pass(Vorn::TestContext&) {}

Vorn::TestSuite* Suite(const char* name) { return new Vorn::TestSuite(name); }

Vorn::Test* MakeStream() {
  Vorn::TestSuite* stream = Suite("Stream");
  stream->AddTest(new FunctionCase("UnitbufFails", [](Vorn::TestContext& context) {
    context.TraceOut() << std::unitbuf;
    Fail("unitbuf set");
  }));
  stream->AddTest(new FunctionCase("ShowposFails", [](Vorn::TestContext& context) {
    context.TraceOut() << std::showpos;
    Fail("showpos set");
  }));
  stream->AddTest(new FunctionCase("BadbitFails", [](Vorn::TestContext& context) {
    context.TraceOut().setstate(std::ios_base::badbit);
    Fail("badbit set");
  }));
  stream->AddTest(new FunctionCase("WritesSummaryText", [](Vorn::TestContext& context) {
    context.TraceOut() << u"    3 test(s) failed." << std::endl;
  }));
  stream->AddTest(new FunctionCase("SetsFormat", [](Vorn::TestContext& context) {
    tessil::UTF16OutputStream& out = context.TraceOut();
    out << std::showpos << std::uppercase << std::unitbuf;
    out.fill(u'*');
    out.precision(2);
    out.width(60);
  }));
  return stream;
}

Vorn::Test* MakeReport() {
  Vorn::TestSuite* report = Suite("Report");
  report->AddTest(new FunctionCase("Passes", Pass));
  report->AddTest(new FunctionCase(
      "FailsCheck", [](Vorn::TestContext&) { Fail("size() < limit && name == \"x\""); }));
  report->AddTest(new FunctionCase("Talks", [](Vorn::TestContext& context) {
    context.TraceOut() << u"said <hello> & \"goodbye\"" << std::endl << u"second line" << std::endl;
  }));
  report->AddTest(new FunctionCase("Throws", [](Vorn::TestContext& context) {
    context.TraceOut() << u"about to throw" << std::endl;
    throw std::runtime_error("boom");
  }));
  report->AddTest(new FunctionCase("After", Pass));
  Vorn::TestSuite* later = Suite("Later");
  later->AddTest(new FunctionCase("Deep", Pass));
  report->AddTest(later);
  return report;
}

Vorn::Test* MakeEscapes() {
  Vorn::TestSuite* escapes = Suite("Escapes");
  escapes->AddTest(new FunctionCase(u"Markup \"<&>\" 'quoted'",
                                    [](Vorn::TestContext&) { Fail("]]> <![CDATA[ & &amp; \"'"); }));
  escapes->AddTest(new FunctionCase(u"Controls\t\x01", [](Vorn::TestContext& context) {
    const char16_t text[] = u"bell \a tab \t cr \r vt \v esc \x1b del \x7f units \uFFFE\uFFFF";
    context.TraceOut() << UTF16String(text, sizeof text / sizeof text[0] - 1) << std::endl;
    Fail("line one\nline two\r\nbell \a tab \t end");
  }));
  escapes->AddTest(new FunctionCase(u"Surrogates \xD800", [](Vorn::TestContext& context) {
    const char16_t text[] = {u'p', u'a',   u'i', u'r', u' ',   0xD834, 0xDD1E, u' ',  u'h',
                             u'i', u'g',   u'h', u' ', 0xD834, u' ',   u'l',   u'o',  u'w',
                             u' ', 0xDD1E, u' ', u'e', u'n',   u'd',   u' ',   0xD834};
    context.TraceOut() << UTF16String(text, sizeof text / sizeof text[0]) << std::endl;
  }));
  escapes->AddTest(new FunctionCase("BadBytes", [](Vorn::TestContext&) {
    throw std::runtime_error("not UTF-8: \xff\xfe <end>");
  }));
  return escapes;
}

Vorn::Test* MakeLong() {
  Vorn::TestSuite* suite = Suite("Long");
  suite->AddTest(new FunctionCase("Text", [](Vorn::TestContext& context) {
    UTF16String text;
    for (int i = 0; i < 20000; ++i) text += u"<long & \x01 text \xD800> ";
    context.TraceOut() << text << std::endl;
    const std::string message(300000, 'm');
    Fail(message.c_str());
  }));
  // More output than a default XML parser takes in one text: the report keeps its start and end.
  suite->AddTest(new FunctionCase("Huge", [](Vorn::TestContext& context) {
    const UTF16String line = tessil::utility::AsciiToUTF16("a line of output & <markup>\n");
    for (int i = 0; i < 500000; ++i) context.TraceOut() << line;
    context.TraceOut() << std::flush;
  }));
  return suite;
}

Vorn::Test* MakeSummaryNamed() { return new FunctionCase(u"    3 test(s) failed.", Pass); }

const Vorn::TestRegistration registerStream("Stream", &MakeStream);
const Vorn::TestRegistration registerReport("Report", &MakeReport);
const Vorn::TestRegistration registerEscapes("Escapes", &MakeEscapes);
const Vorn::TestRegistration registerLong("Long", &MakeLong);
const Vorn::TestRegistration registerSummaryNamed("SummaryNamed", &MakeSummaryNamed);

}  // namespace
