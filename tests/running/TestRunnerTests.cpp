// The runner over a tree of its own: what each outcome of a case writes, records and stops.
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <VornFoundation/Exception.h>

#include "Cases.h"
#include "InternalAccess.h"
#include "Listeners.h"
#include "OutputText.h"
#include "RunEvents.h"
#include "TestRunner.h"
#include "Vorn/TestFailure.h"

namespace {

using Access = Vorn::detail::InternalAccess;
using vorn_test::Body;
using vorn_test::Case;
using vorn_test::MaskTicks;
using vorn_test::Suite;
using vorn_test::Utf16;
using vorn_test::Utf8;

// A foundation exception whose text comes from its own What.
class DerivedException : public Vorn::Exception {
 public:
  // The text handed to the base differs from that of What, so an expectation of "derived text"
  // fails if the base's text is logged instead.
  DerivedException() : Vorn::Exception("base text") {}
  const char* What() const override { return "derived text"; }
};

// Logged as "x == 3; file: MathTests; line: 42; function: Execute", the line the expected texts
// below repeat.
void Fail(Vorn::TestContext&) { Vorn::ThrowTestFailure("x == 3", "MathTests", 42, "Execute"); }

std::vector<std::string> Utf8All(const std::vector<UTF16String>& names) {
  std::vector<std::string> result;
  for (const UTF16String& name : names) result.push_back(Utf8(name));
  return result;
}

// A context writing into a string, a root suite "root", and one walk of a runner over it.
class RunnerWalk : public ::testing::Test {
 protected:
  // The root's name heads every qualified name but is left out of the Running line: root.A.Pass
  // runs as A.Pass.
  RunnerWalk() : root_("root") {
    context_.SetTraceOut(out_);
    // Without this a walk writes no case blocks, only the termination line.
    Access::SetVerbose(context_, true);
  }

  // Selects path, walks the tree with a new runner and returns the masked output of the walk.
  std::string Walk(const char* path) {
    Access::Select(context_, Utf16(path));
    // Without listeners events_ stays null and the runner is given a null pointer. The expected
    // texts do not depend on this choice, so listeners must not change what a walk writes or
    // records.
    if (vorn_test::WithListeners()) {
      events_.reset(new Vorn::RunEvents({&recording_, &throwing_}, root_, context_));
      events_->RunStarts(Utf16(path));
    }
    // The runner is kept after the walk so that tests can read its path and logs. The context and
    // out_ are not renewed: a second walk in one test would return the text of the first as well.
    runner_.reset(new Vorn::TestRunner(context_, events_.get()));
    // True when the walk went through to its end, false when an error stopped it.
    walkAnswer_ = root_.Accept(*runner_);
    return MaskTicks(Utf8(out_.str()));
  }

  std::vector<std::string> Passed() const { return Utf8All(Access::Passed(context_)); }
  std::vector<std::string> Failed() const { return Utf8All(Access::Failed(context_)); }

  // Returns the masked log the runner kept for the qualified name, or "(none)".
  std::string LogOf(const char* qualifiedName) const {
    // No log at all is told apart from a log without lines, so a test can show that a case was
    // never started.
    const Vorn::TestLog* found = runner_->Logs().Find(Utf16(qualifiedName));
    if (found == nullptr) return "(none)";
    return MaskTicks(Utf8(found->log.str()));
  }

  // The order of these members matters. The context must exist before the reference bound to it,
  // and destruction runs backwards: the runner goes before the events it points to, and those
  // before the listeners, the root and the context they were built with.
  Access::OwnedContext owned_;
  Vorn::TestContext& context_ = *owned_;
  tessil::oUTF16StringStream out_;
  Vorn::TestSuite root_;
  vorn_test::RecordingListener recording_;
  vorn_test::ThrowingListener throwing_;
  std::unique_ptr<Vorn::RunEvents> events_;
  std::unique_ptr<Vorn::TestRunner> runner_;
  bool walkAnswer_ = false;
};

TEST_F(RunnerWalk, PassingCaseLogsHeadingAndElapsedOnly) {
  root_.AddTest(Suite("A", {Case("Pass")}));

  EXPECT_EQ(Walk(""),
            "Running: A.Pass\n"
            "Test: root.A.Pass\n"
            "Elapsed Time: N clock ticks.\n"
            "\n");
  EXPECT_EQ(Passed(), std::vector<std::string>({"root.A.Pass"}));
  EXPECT_TRUE(Failed().empty());
  EXPECT_FALSE(Access::Terminated(context_));
  EXPECT_TRUE(walkAnswer_);
  // An empty path means that every suite entered was left again.
  EXPECT_EQ(Utf8(runner_->Path()), "");
}

// A failed check costs only its own case: the walk continues with the next case in the suite and
// then with the one directly under the root, and the context is not marked as terminated.
TEST_F(RunnerWalk, FailureLogsMessageAfterElapsedAndNextCaseRuns) {
  root_.AddTest(Suite("Math", {Case("Add", Fail), Case("Sub")}));
  root_.AddTest(Case("Top"));

  EXPECT_EQ(Walk(""),
            "Running: Math.Add\n"
            "Test: root.Math.Add\n"
            "Elapsed Time: N clock ticks.\n"
            "x == 3; file: MathTests; line: 42; function: Execute\n"
            "\n"
            "Running: Math.Sub\n"
            "Test: root.Math.Sub\n"
            "Elapsed Time: N clock ticks.\n"
            "\n"
            "Running: Top\n"
            "Test: root.Top\n"
            "Elapsed Time: N clock ticks.\n"
            "\n");
  EXPECT_EQ(Passed(), std::vector<std::string>({"root.Math.Sub", "root.Top"}));
  EXPECT_EQ(Failed(), std::vector<std::string>({"root.Math.Add"}));
  EXPECT_FALSE(Access::Terminated(context_));
}

struct ErrorRow {
  const char* name;
  Body body;
  const char* logged;
};

// A TestError logs its fixed description and a foundation exception the text of its What. Anything
// else, standard exceptions included, logs "Unknown Error!", so the text "not logged" must not
// appear.
const ErrorRow kErrorRows[] = {
    {"TestError", [](Vorn::TestContext&) { throw Vorn::TestError(); }, "class TestError!"},
    {"FoundationException", [](Vorn::TestContext&) { throw Vorn::Exception("disk gone"); },
     "disk gone"},
    {"DerivedException", [](Vorn::TestContext&) { throw DerivedException(); }, "derived text"},
    {"StandardException", [](Vorn::TestContext&) { throw std::runtime_error("not logged"); },
     "Unknown Error!"},
    {"Integer", [](Vorn::TestContext&) { throw 7; }, "Unknown Error!"},
};

// Names a row in the names of the registered tests.
void PrintTo(const ErrorRow& row, std::ostream* os) { *os << row.name; }

// RunnerWalk is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class RunnerError : public RunnerWalk, public ::testing::WithParamInterface<ErrorRow> {};

// Boom sits two suites deep, with a case still to come at each level: After, Later and Last. A
// stop that left only the inner suite would show up as a further block in the output.
TEST_P(RunnerError, FailsTheCaseAndStopsTheWalkLeavingEverySuite) {
  root_.AddTest(
      Suite("Outer", {Case("First"), Suite("Inner", {Case("Boom", GetParam().body), Case("After")}),
                      Case("Later")}));
  root_.AddTest(Case("Last"));

  EXPECT_EQ(Walk(""), std::string("Running: Outer.First\n"
                                  "Test: root.Outer.First\n"
                                  "Elapsed Time: N clock ticks.\n"
                                  "\n"
                                  "Running: Outer.Inner.Boom\n"
                                  "Test: root.Outer.Inner.Boom\n"
                                  "Elapsed Time: N clock ticks.\n") +
                          GetParam().logged +
                          "\n"
                          "\n"
                          "Test sequence terminated!\n");
  EXPECT_EQ(Passed(), std::vector<std::string>({"root.Outer.First"}));
  EXPECT_EQ(Failed(), std::vector<std::string>({"root.Outer.Inner.Boom"}));
  EXPECT_TRUE(Access::Terminated(context_));
  EXPECT_FALSE(walkAnswer_);
  // The path is empty although the walk stopped inside Outer.Inner, so suites are left properly on
  // an early stop too.
  EXPECT_EQ(Utf8(runner_->Path()), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunnerError, ::testing::ValuesIn(kErrorRows),
                         [](const ::testing::TestParamInfo<ErrorRow>& info) {
                           return std::string(info.param.name);
                         });

// One would fail if it ran, so the empty failed list and the single log show that unselected cases
// are neither run nor logged.
TEST_F(RunnerWalk, UnselectedCasesLeaveNoTraceAndTheWalkGoesOn) {
  root_.AddTest(Suite("A", {Case("One", Fail), Case("Two")}));
  root_.AddTest(Suite("B", {Case("Three")}));

  EXPECT_EQ(Walk("B"),
            "Running: B.Three\n"
            "Test: root.B.Three\n"
            "Elapsed Time: N clock ticks.\n"
            "\n");
  EXPECT_EQ(Passed(), std::vector<std::string>({"root.B.Three"}));
  EXPECT_TRUE(Failed().empty());
  EXPECT_EQ(runner_->Logs().Size(), 1u);
}

TEST_F(RunnerWalk, QuietRunWritesOnlyTheTerminationYetLogsAndRecords) {
  // Overrides the fixture's setting and must come before the walk.
  Access::SetVerbose(context_, false);
  root_.AddTest(Case("Pass"));
  root_.AddTest(Case("Fail", Fail));
  root_.AddTest(Case("Boom", [](Vorn::TestContext&) { throw Vorn::TestError(); }));
  root_.AddTest(Case("After"));

  EXPECT_EQ(Walk(""), "Test sequence terminated!\n");
  EXPECT_EQ(Passed(), std::vector<std::string>({"root.Pass"}));
  EXPECT_EQ(Failed(), std::vector<std::string>({"root.Fail", "root.Boom"}));
  // The log is complete even though none of it was written to the output.
  EXPECT_EQ(LogOf("root.Fail"),
            "Test: root.Fail\n"
            "Elapsed Time: N clock ticks.\n"
            "x == 3; file: MathTests; line: 42; function: Execute\n");
  // The error in Boom stopped the walk before this case, so no log was made for it.
  EXPECT_EQ(LogOf("root.After"), "(none)");
}

// Two suites share a name, so their cases share the qualified name root.S.Dup. The first fails and
// the second passes.
TEST_F(RunnerWalk, RepeatedQualifiedNameGetsAFreshLog) {
  root_.AddTest(Suite("S", {Case("Dup", Fail)}));
  root_.AddTest(Suite("S", {Case("Dup")}));

  EXPECT_EQ(Walk(""),
            "Running: S.Dup\n"
            "Test: root.S.Dup\n"
            "Elapsed Time: N clock ticks.\n"
            "x == 3; file: MathTests; line: 42; function: Execute\n"
            "\n"
            "Running: S.Dup\n"
            "Test: root.S.Dup\n"
            "Elapsed Time: N clock ticks.\n"
            "\n");
  // The name stands in both lists: a later pass does not take back an earlier failure. The log, in
  // contrast, is kept once per name and restarted, which is why the second block shows no failure
  // message.
  EXPECT_EQ(Passed(), std::vector<std::string>({"root.S.Dup"}));
  EXPECT_EQ(Failed(), std::vector<std::string>({"root.S.Dup"}));
  EXPECT_EQ(runner_->Logs().Size(), 1u);
}

// The body writes straight to the trace stream while it runs, whereas the log is written only
// after the body has ended. The text therefore comes before the Test heading, even when the body
// then fails.
TEST_F(RunnerWalk, BodyOutputLandsBetweenRunningLineAndLog) {
  root_.AddTest(Case("Talk", [](Vorn::TestContext& context) {
    context.TraceOut() << u"said by the body" << std::endl;
    Vorn::ThrowTestFailure("quiet", "T", 1, "Talk");
  }));

  EXPECT_EQ(Walk(""),
            "Running: Talk\n"
            "said by the body\n"
            "Test: root.Talk\n"
            "Elapsed Time: N clock ticks.\n"
            "quiet; file: T; line: 1; function: Talk\n"
            "\n");
}

}  // namespace
