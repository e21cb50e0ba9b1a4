// The failure message of ThrowTestFailure, VORN_CHECK, TestError and how a failure leaves a body.
#include <climits>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <Vorn/VornUnitTesting.h>

#include "Cases.h"
#include "OutputText.h"

namespace {

using vorn_test::Case;
using vorn_test::Suite;
using vorn_test::Utf8;

// Runs action and returns the message of the TestFailure it throws, as UTF-8.
std::string FailureMessageOf(const std::function<void()>& action) {
  // Only a TestFailure is caught here. An exception of another type passes through to the calling
  // test.
  try {
    action();
  } catch (const Vorn::TestFailure& failure) {
    return Utf8(failure.Message());
  }
  // Reached only when action returns without throwing. The failure is recorded but does not abort,
  // so the empty string goes back to the caller and its own comparison is reported too.
  ADD_FAILURE() << "no TestFailure was thrown";
  return std::string();
}

// One call of ThrowTestFailure and the message it must give. The texts are plain pointers so that
// a row can pass null.
struct MessageRow {
  const char* name;
  const char* text;
  const char* file;
  int line;
  const char* function;
  const char* expected;
};

const MessageRow kMessageRows[] = {
    {"Example", "x == 3", "MathTests", 42, "Arithmetic::Execute",
     "x == 3; file: MathTests; line: 42; function: Arithmetic::Execute"},
    {"EmptyTextsAndLineZero", "", "", 0, "", "; file: ; line: 0; function: "},
    {"NegativeLine", "ok", "Tests.cpp", -1, "Run", "ok; file: Tests.cpp; line: -1; function: Run"},
    {"SmallestLine", "ok", "f", INT_MIN, "g", "ok; file: f; line: -2147483648; function: g"},
    {"LargestLine", "ok", "f", INT_MAX, "g", "ok; file: f; line: 2147483647; function: g"},
    {"NullTexts", nullptr, nullptr, 7, nullptr, "; file: ; line: 7; function: "},
    {"NullFileOnly", "a < b", nullptr, 3, "Compare", "a < b; file: ; line: 3; function: Compare"},
    {"NoLineEndAdded", "multi\nline", "f", 1, "g\n",
     "multi\nline; file: f; line: 1; function: g\n"},
};

// Names a row in the names of the registered tests.
void PrintTo(const MessageRow& row, std::ostream* os) { *os << row.name; }

class ThrowTestFailureMessage : public ::testing::TestWithParam<MessageRow> {};

TEST_P(ThrowTestFailureMessage, IsTheWholeFormattedText) {
  const MessageRow& row = GetParam();
  EXPECT_EQ(
      FailureMessageOf([&] { Vorn::ThrowTestFailure(row.text, row.file, row.line, row.function); }),
      row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ThrowTestFailureMessage, ::testing::ValuesIn(kMessageRows),
                         [](const ::testing::TestParamInfo<MessageRow>& info) {
                           // The result becomes part of a test's name, so row names must be unique
                           // and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// Fails a check, in a function of a known name, whose condition counts its evaluations; reports
// the line of the check.
void CheckNeverTrue(int& calls, int& line) {
  // The check must stay on the very next line for this sum to be right. The line is stored first
  // because the check throws and nothing after it would run.
  line = __LINE__ + 1;
  // With calls at 0 the increment gives 1, so the condition is false. A second evaluation would
  // leave calls at 2.
  VORN_CHECK(++calls == 0);
}

TEST(VornCheck, FailureNamesConditionFileLineAndFunctionEvaluatingOnce) {
  int calls = 0;
  int line = 0;
  const std::string message = FailureMessageOf([&] { CheckNeverTrue(calls, line); });
  // The condition appears as it is spelled in the source, and the function as its bare name,
  // without namespace or parameters.
  EXPECT_EQ(message, std::string("++calls == 0; file: ") + __FILE__ +
                         "; line: " + std::to_string(line) + "; function: CheckNeverTrue");
  EXPECT_EQ(calls, 1);
}

TEST(VornCheck, PassesSilentlyAndEvaluatesTheConditionOnce) {
  int calls = 0;
  // The condition holds only on the first evaluation, when calls goes from 0 to 1.
  EXPECT_NO_THROW(VORN_CHECK(++calls == 1));
  EXPECT_EQ(calls, 1);
}

TEST(VornCheck, IsOneStatementUnderAnIfWithElse) {
  bool reachedElse = false;
  // The missing braces are the point: a macro expanding to several statements would not compile
  // here, and one ending in an open if would take the else for itself and leave reachedElse false.
  if (false)
    VORN_CHECK(false);
  else
    reachedElse = true;
  EXPECT_TRUE(reachedElse);
}

TEST(TestError, DescriptionIsFixedAndTheSameTextEveryTime) {
  const char16_t* first = Vorn::TestError::Description();
  const char16_t* second = Vorn::TestError().Description();
  EXPECT_EQ(Utf8(first), "class TestError!");
  // Compares the pointers, not the characters: both calls must return the same address.
  EXPECT_EQ(first, second);
}

// The driver is process-wide: every test starts and ends without one.
class FailureInBody : public ::testing::Test {
 protected:
  void SetUp() override { Vorn::TestDriver::Terminate(); }
  void TearDown() override { Vorn::TestDriver::Terminate(); }
};

// How often a handler inside the body of Guards.Check caught the failure.
int handled = 0;

// The second case shows that the run goes on after the first one fails.
Vorn::Test* MakeGuards() {
  return Suite("Guards", {Case("Check",
                               [](Vorn::TestContext&) {
                                 // The inner handler takes foundation exceptions and the outer one
                                 // standard exceptions. If a failure matched either, it would be
                                 // swallowed and the case would pass.
                                 try {
                                   try {
                                     Vorn::ThrowTestFailure("guarded", "G", 9, "Check");
                                   } catch (const Vorn::Exception&) {
                                     ++handled;
                                   }
                                 } catch (const std::exception&) {
                                   ++handled;
                                 }
                               }),
                          Case("Next")});
}

TEST_F(FailureInBody, PassesHandlersForFoundationAndStandardExceptions) {
  // The counter outlives a single test, so it is cleared in case the test is repeated in one
  // process.
  handled = 0;
  Vorn::TestRegistry::RegisterTest(u"Guards", &MakeGuards);
  Vorn::TestRegistry::InstallRegisteredTests();
  Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
  tessil::oUTF16StringStream out;
  // Set before the run, so that the whole text, from banner to summary, lands in out.
  driver->Context().SetTraceOut(out);
  driver->Run(vorn_test::Utf16("Guards"));

  EXPECT_EQ(handled, 0);
  EXPECT_EQ(vorn_test::MaskTicks(Utf8(out.str())),
            "Running tests (Guards):\n"
            "-----------------------\n"
            "Running: Guards.Check\n"
            "Test: root.Guards.Check\n"
            "Elapsed Time: N clock ticks.\n"
            "guarded; file: G; line: 9; function: Check\n"
            "\n"
            "Running: Guards.Next\n"
            "Test: root.Guards.Next\n"
            "Elapsed Time: N clock ticks.\n"
            "\n"
            "\n"
            "Test Summary:\n"
            "    2 test(s) were run.\n"
            "    1 test(s) failed.\n"
            "    Failed tests:\n"
            "        root.Guards.Check\n");
}

}  // namespace
