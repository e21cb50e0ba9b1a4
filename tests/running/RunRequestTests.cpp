// The run request from banner to summary, and the idle context it leaves, also after a throw.
#include <algorithm>
#include <cstddef>
#include <ios>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

#include <tessil/UTF16Stream.h>

#include "Cases.h"
#include "ContextChecks.h"
#include "InternalAccess.h"
#include "Listeners.h"
#include "OutputText.h"
#include "Vorn/TestDriver.h"
#include "Vorn/TestFailure.h"

namespace {

using Access = Vorn::detail::InternalAccess;
using vorn_test::Body;
using vorn_test::Case;
using vorn_test::ExpectIdle;
using vorn_test::MaskTicks;
using vorn_test::Suite;
using vorn_test::Utf16;
using vorn_test::Utf8;

// The text is kept as a pointer, so it must last as long as the tree does. "RunTests", 10 and
// "Execute" return word for word in the expected outputs.
Body Fails(const char* text) {
  return [text](Vorn::TestContext&) { Vorn::ThrowTestFailure(text, "RunTests", 10, "Execute"); };
}

// The driver is process-wide: each test builds its own, over the same tree, and ends without one.
class DriverRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Vorn::TestDriver::Terminate();
    driver_ = Vorn::TestDriver::Instance();
    Vorn::TestSuite& root = Access::Root(*driver_);
    // The failures happen in an order that sorting would change.
    root.AddTest(Suite("Parser", {Case("Zeta", Fails("zeta")),
                                  Suite("Digits", {Case("Single"), Case("Many", Fails("many"))})}));
    // Alpha fails after Zeta and Many, and Tokens writes to the run's own stream, so its "3
    // tokens" must land between the case's "Running:" line and its log.
    root.AddTest(
        Suite("Lexer", {Case("Alpha", Fails("alpha")), Case("Tokens", [](Vorn::TestContext& c) {
                          c.TraceOut() << u"3 tokens" << std::endl;
                        })}));
    // Crash ends a run of the whole tree, so After and Tail.Last are reached only by a path that
    // leaves Crash out.
    root.AddTest(
        Suite("Engine",
              {Case("Crash", [](Vorn::TestContext&) { throw Vorn::TestError(); }), Case("After")}));
    root.AddTest(Suite("Tail", {Case("Last")}));
    // The expected texts are the same with and without the listeners, so the tests also check that
    // listeners, even a throwing one, don't change the output.
    if (vorn_test::WithListeners()) {
      driver_->AddListener(&recording_);
      driver_->AddListener(&throwing_);
    }
  }
  // The listeners are members of the fixture and are destroyed only after this, so the driver
  // never outlasts them.
  void TearDown() override { Vorn::TestDriver::Terminate(); }

  // Runs path with a fresh string stream and returns the masked output.
  std::string Run(const char* path) {
    tessil::oUTF16StringStream out;
    driver_->Context().SetTraceOut(out);
    driver_->Run(Utf16(path));
    return MaskTicks(Utf8(out.str()));
  }

  Vorn::TestDriver* driver_ = nullptr;
  vorn_test::RecordingListener recording_;
  vorn_test::ThrowingListener throwing_;
};

// Six cases run and four fail, listed in the order they failed. Sorted, Engine.Crash would come
// first, not last. The underline is as long as the heading, 14 characters here. The line about the
// termination takes the place of the second blank line that a completed run has before its
// summary.
const char kWholeTree[] =
    "Running tests:\n"
    "--------------\n"
    "Running: Parser.Zeta\n"
    "Test: root.Parser.Zeta\n"
    "Elapsed Time: N clock ticks.\n"
    "zeta; file: RunTests; line: 10; function: Execute\n"
    "\n"
    "Running: Parser.Digits.Single\n"
    "Test: root.Parser.Digits.Single\n"
    "Elapsed Time: N clock ticks.\n"
    "\n"
    "Running: Parser.Digits.Many\n"
    "Test: root.Parser.Digits.Many\n"
    "Elapsed Time: N clock ticks.\n"
    "many; file: RunTests; line: 10; function: Execute\n"
    "\n"
    "Running: Lexer.Alpha\n"
    "Test: root.Lexer.Alpha\n"
    "Elapsed Time: N clock ticks.\n"
    "alpha; file: RunTests; line: 10; function: Execute\n"
    "\n"
    "Running: Lexer.Tokens\n"
    "3 tokens\n"
    "Test: root.Lexer.Tokens\n"
    "Elapsed Time: N clock ticks.\n"
    "\n"
    "Running: Engine.Crash\n"
    "Test: root.Engine.Crash\n"
    "Elapsed Time: N clock ticks.\n"
    "class TestError!\n"
    "\n"
    "Test sequence terminated!\n"
    "\n"
    "Test Summary:\n"
    "    6 test(s) were run.\n"
    "    4 test(s) failed.\n"
    "    Failed tests:\n"
    "        root.Parser.Zeta\n"
    "        root.Parser.Digits.Many\n"
    "        root.Lexer.Alpha\n"
    "        root.Engine.Crash\n";

// Also cut up by the RunThrowing tests, which look for lines of it, so a change to its wording has
// to be made in kThrowRows too.
const char kParser[] =
    "Running tests (Parser):\n"
    "-----------------------\n"
    "Running: Parser.Zeta\n"
    "Test: root.Parser.Zeta\n"
    "Elapsed Time: N clock ticks.\n"
    "zeta; file: RunTests; line: 10; function: Execute\n"
    "\n"
    "Running: Parser.Digits.Single\n"
    "Test: root.Parser.Digits.Single\n"
    "Elapsed Time: N clock ticks.\n"
    "\n"
    "Running: Parser.Digits.Many\n"
    "Test: root.Parser.Digits.Many\n"
    "Elapsed Time: N clock ticks.\n"
    "many; file: RunTests; line: 10; function: Execute\n"
    "\n"
    "\n"
    "Test Summary:\n"
    "    3 test(s) were run.\n"
    "    2 test(s) failed.\n"
    "    Failed tests:\n"
    "        root.Parser.Zeta\n"
    "        root.Parser.Digits.Many\n";

struct RunRow {
  const char* name;
  const char* path;
  const char* expected;
};

void PrintTo(const RunRow& row, std::ostream* os) { *os << row.name; }

// The path "A" selects nothing although Lexer.Alpha and Engine.After exist, because a path is
// matched from the root and not against the names of cases alone. With no case run, a single blank
// line separates the banner from the summary.
const RunRow kRunRows[] = {
    {"WholeTreeUntilTheError", "", kWholeTree},
    {"OneSuite", "Parser", kParser},
    {"CaseAfterTheErrorAlone", "Engine.After",
     "Running tests (Engine.After):\n"
     "-----------------------------\n"
     "Running: Engine.After\n"
     "Test: root.Engine.After\n"
     "Elapsed Time: N clock ticks.\n"
     "\n"
     "\n"
     "Test Summary:\n"
     "    1 test(s) were run.\n"
     "    0 test(s) failed.\n"},
    {"NothingSelected", "A",
     "Running tests (A):\n"
     "------------------\n"
     "\n"
     "Test Summary:\n"
     "    0 test(s) were run.\n"
     "    0 test(s) failed.\n"},
};

class RunOutput : public DriverRun, public ::testing::WithParamInterface<RunRow> {};

TEST_P(RunOutput, IsTheWholeText) {
  EXPECT_EQ(Run(GetParam().path), GetParam().expected);
  // Checked for the terminated run and the empty one as well as for those that complete, since the
  // rows include all of these.
  ExpectIdle(driver_->Context());
}

INSTANTIATE_TEST_SUITE_P(Paths, RunOutput, ::testing::ValuesIn(kRunRows),
                         [](const ::testing::TestParamInfo<RunRow>& info) {
                           return std::string(info.param.name);
                         });

// Two suites with the same name give two cases with one qualified name, the first failing and the
// second passing. Counting by name would give 1 run; counting each case gives 2 run and 1 failed,
// and the name is listed once.
TEST_F(DriverRun, RepeatedQualifiedNameIsCountedEachTime) {
  Access::Root(*driver_).AddTest(Suite("Twice", {Case("Case", Fails("first"))}));
  Access::Root(*driver_).AddTest(Suite("Twice", {Case("Case")}));

  EXPECT_EQ(Run("Twice"),
            "Running tests (Twice):\n"
            "----------------------\n"
            "Running: Twice.Case\n"
            "Test: root.Twice.Case\n"
            "Elapsed Time: N clock ticks.\n"
            "first; file: RunTests; line: 10; function: Execute\n"
            "\n"
            "Running: Twice.Case\n"
            "Test: root.Twice.Case\n"
            "Elapsed Time: N clock ticks.\n"
            "\n"
            "\n"
            "Test Summary:\n"
            "    2 test(s) were run.\n"
            "    1 test(s) failed.\n"
            "    Failed tests:\n"
            "        root.Twice.Case\n");
}

TEST_F(DriverRun, LeavesNothingForTheNextRequest) {
  // Chosen because it ends in a termination with four failures, which is the most state a run over
  // this tree can leave behind.
  Run("");
  ExpectIdle(driver_->Context());

  tessil::oUTF16StringStream listing;
  driver_->Context().SetTraceOut(listing);
  driver_->List(Utf16("Tail"));
  EXPECT_EQ(Utf8(listing.str()),
            "Installed tests (Tail):\n"
            "-----------------------\n"
            "Tail.Last\n"
            "\n");

  // Had anything been kept from the first run, the summary would show more than 1 run and 0
  // failed, or the run would stop early.
  EXPECT_EQ(Run("Tail"),
            "Running tests (Tail):\n"
            "---------------------\n"
            "Running: Tail.Last\n"
            "Test: root.Tail.Last\n"
            "Elapsed Time: N clock ticks.\n"
            "\n"
            "\n"
            "Test Summary:\n"
            "    1 test(s) were run.\n"
            "    0 test(s) failed.\n");
}

// A stream buffer that takes a given number of lines and throws at the first unit after them.
class LineLimitedBuffer : public std::basic_streambuf<char16_t> {
 public:
  explicit LineLimitedBuffer(std::size_t lines) : lines_(lines) {}

  const UTF16String& Text() const { return text_; }

 protected:
  // The buffer never sets up a put area, so each unit written comes through here and the throw
  // happens at an exact place.
  int_type overflow(int_type unit) override {
    // An eof carries no unit to store; returning something other than eof reports success.
    if (traits_type::eq_int_type(unit, traits_type::eof())) return traits_type::not_eof(unit);
    // Tested before the unit is stored, so Text() ends with the last line break that was let
    // through. With a limit of 0 the very first unit throws.
    if (lines_ == 0) throw std::runtime_error("stream refused");
    const char16_t character = traits_type::to_char_type(unit);
    text_ += character;
    if (character == u'\n') --lines_;
    return unit;
  }

 private:
  std::size_t lines_;
  UTF16String text_;
};

struct ThrowRow {
  const char* name;
  // The line of the request's output at whose first unit the stream throws.
  const char* line;
};

void PrintTo(const ThrowRow& row, std::ostream* os) { *os << row.name; }

// The limits that follow from these lines in kParser are 0, 3 and 17 lines, so the stream fails
// before any output, in the middle of a case, and after all cases have run.
const ThrowRow kThrowRows[] = {
    {"InTheBanner", "Running tests (Parser):\n"},
    {"InTheFirstLog", "Test: root.Parser.Zeta\n"},
    {"InTheSummary", "Test Summary:\n"},
};

class RunThrowing : public DriverRun, public ::testing::WithParamInterface<ThrowRow> {};

TEST_P(RunThrowing, LeavesTheContextIdleAndTheNextRunCountsOnlyItsOwn) {
  const std::string whole = kParser;
  // Were the line not in kParser, find would give npos and written would be the whole text. The
  // stream would then have room for all of it, nothing would be thrown, and the test would fail.
  const std::string written = whole.substr(0, whole.find(GetParam().line));
  LineLimitedBuffer buffer(
      static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')));
  std::basic_ostream<char16_t> stream(&buffer);
  // The standard library provides number formatting only for char and wchar_t, and the output
  // contains numbers, so the stream needs a locale that handles char16_t.
  stream.imbue(tessil::UTF16Locale());
  // A stream's output operators catch what the buffer throws and only set badbit. With badbit in
  // the mask they throw it on, so it reaches Run.
  stream.exceptions(std::ios_base::badbit);
  driver_->Context().SetTraceOut(stream);

  EXPECT_THROW(driver_->Run(Utf16("Parser")), std::runtime_error);
  // What was written before the throw must match the normal output up to that line, with nothing
  // added after it.
  EXPECT_EQ(MaskTicks(Utf8(buffer.Text())), written);
  ExpectIdle(driver_->Context());

  // The same path with a working stream must report 3 run and 2 failed; cases counted before the
  // throw would raise these numbers.
  EXPECT_EQ(Run("Parser"), kParser);
}

INSTANTIATE_TEST_SUITE_P(Places, RunThrowing, ::testing::ValuesIn(kThrowRows),
                         [](const ::testing::TestParamInfo<ThrowRow>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
