// The events of a run request: their order and content, what a throwing listener changes (nothing
// in the output), and the cases a termination leaves unrun.
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <VornFoundation/Exception.h>
#include <tessil/UTF16Stream.h>

#include "Cases.h"
#include "InternalAccess.h"
#include "Listeners.h"
#include "OutputText.h"
#include "Vorn/TestDriver.h"
#include "Vorn/TestFailure.h"

namespace events_test {

// A foundation exception of a type of its own.
class DiskGone : public Vorn::Exception {
 public:
  // The class sits in a named namespace because the error table expects its type spelled
  // events_test::DiskGone, and a type in the unnamed namespace would not have a name that can be
  // written like that.
  DiskGone() : Vorn::Exception("disk gone") {}
};

// A standard exception of a type of its own.
class Overheated : public std::runtime_error {
 public:
  // Thrown in two places: by a case body in the error table, where the log shows "Unknown Error!"
  // instead of this text, and by ThrowsWhenTold, where the trace quotes "too hot".
  Overheated() : std::runtime_error("too hot") {}
};

}  // namespace events_test

namespace {

using vorn_test::Body;
using vorn_test::Case;
using vorn_test::MaskTicks;
using vorn_test::RecordingListener;
using vorn_test::Suite;
using vorn_test::ThrowingListener;
using vorn_test::Utf16;
using vorn_test::Utf8;

// Captures the pointer and not a copy of the text, so the text must outlive the body; the callers
// pass string literals. The file, line and function are fixed, so the message can be predicted:
// "zeta" becomes "zeta; file: Events; line: 3; function: Execute".
Body Fails(const char* text) {
  return [text](Vorn::TestContext&) { Vorn::ThrowTestFailure(text, "Events", 3, "Execute"); };
}

// A driver of its own for each test, with a recording listener registered.
class Events : public ::testing::Test {
 protected:
  // Terminate comes first so that Instance gives a driver without the tree or the listeners of an
  // earlier test.
  void SetUp() override {
    Vorn::TestDriver::Terminate();
    driver_ = Vorn::TestDriver::Instance();
    driver_->AddListener(&recording_);
  }
  // Runs before the fixture is destroyed, so the driver is gone while recording_, whose address it
  // was given, still exists.
  void TearDown() override { Vorn::TestDriver::Terminate(); }

  // Looks the tree up through driver_ on each call, so a test that replaces the driver must assign
  // driver_ again before it calls this.
  Vorn::TestSuite& Root() { return Vorn::detail::InternalAccess::Root(*driver_); }

  // Runs path and returns the masked output.
  std::string Run(const char* path) {
    // The stream ends with this call, so each request sets one of its own before it starts.
    // MaskTicks puts N in place of the measured ticks, which lets whole outputs be compared.
    tessil::oUTF16StringStream out;
    driver_->Context().SetTraceOut(out);
    driver_->Run(Utf16(path));
    return MaskTicks(Utf8(out.str()));
  }

  Vorn::TestDriver* driver_ = nullptr;
  RecordingListener recording_;
};

// The empty path selects all eight cases. Zeta, Single, Many and Crash run, and the first, third
// and fourth fail; the other four are unrun, so run and unrun add up to the eight told at the
// start.
TEST_F(Events, TellEveryCaseInOrderWithItsLogAndTheCasesLeftUnrun) {
  Root().AddTest(Suite("Parser", {Case("Zeta", Fails("zeta")),
                                  Suite("Digits", {Case("Single"), Case("Many", Fails("many"))})}));
  // A TestFailure lets the run go on, as after Zeta, but a TestError ends it. The cases left
  // behind are a sibling, one in a nested suite and those of later suites, so that the unrun list
  // has to cover each of these places.
  Root().AddTest(
      Suite("Engine", {Case("Crash", [](Vorn::TestContext&) { throw Vorn::TestError(); }),
                       Case("After"), Suite("Deep", {Case("Down")})}));
  Root().AddTest(Suite("Tail", {Case("Last")}));
  // Only the second path leaves this case out; the first run selects it, and so it is among the
  // unrun ones.
  Root().AddTest(Suite("Other", {Case("Unselected")}));

  Run("");
  // The recorder is not cleared between the runs, so one trace holds both. The second must count
  // from zero, with 2 run and 1 failed, and have neither a termination nor unrun cases left over
  // from the first.
  Run("Parser.Digits");

  EXPECT_EQ(recording_.Trace(),
            "run  as root., 8 selected\n"
            "start root.Parser.Zeta\n"
            "end root.Parser.Zeta (Zeta in root.Parser) failed TestFailure Vorn::TestFailure "
            "what=\"zeta; file: Events; line: 3; function: Execute\" "
            "message=\"zeta; file: Events; line: 3; function: Execute\"\n"
            "Test: root.Parser.Zeta\n"
            "Elapsed Time: N clock ticks.\n"
            "zeta; file: Events; line: 3; function: Execute\n"
            "start root.Parser.Digits.Single\n"
            "end root.Parser.Digits.Single (Single in root.Parser.Digits) passed none\n"
            "Test: root.Parser.Digits.Single\n"
            "Elapsed Time: N clock ticks.\n"
            "start root.Parser.Digits.Many\n"
            "end root.Parser.Digits.Many (Many in root.Parser.Digits) failed TestFailure "
            "Vorn::TestFailure what=\"many; file: Events; line: 3; function: Execute\" "
            "message=\"many; file: Events; line: 3; function: Execute\"\n"
            "Test: root.Parser.Digits.Many\n"
            "Elapsed Time: N clock ticks.\n"
            "many; file: Events; line: 3; function: Execute\n"
            "start root.Engine.Crash\n"
            "end root.Engine.Crash (Crash in root.Engine) error TestError Vorn::TestError "
            "what=\"class TestError!\" message=\"class TestError!\"\n"
            "Test: root.Engine.Crash\n"
            "Elapsed Time: N clock ticks.\n"
            "class TestError!\n"
            "end of  as root.: 4 run, 3 failed, terminated, unrun root.Engine.After (After), "
            "unrun root.Engine.Deep.Down (Down), unrun root.Tail.Last (Last), "
            "unrun root.Other.Unselected (Unselected)\n"
            "run Parser.Digits as root.Parser.Digits, 2 selected\n"
            "start root.Parser.Digits.Single\n"
            "end root.Parser.Digits.Single (Single in root.Parser.Digits) passed none\n"
            "Test: root.Parser.Digits.Single\n"
            "Elapsed Time: N clock ticks.\n"
            "start root.Parser.Digits.Many\n"
            "end root.Parser.Digits.Many (Many in root.Parser.Digits) failed TestFailure "
            "Vorn::TestFailure what=\"many; file: Events; line: 3; function: Execute\" "
            "message=\"many; file: Events; line: 3; function: Execute\"\n"
            "Test: root.Parser.Digits.Many\n"
            "Elapsed Time: N clock ticks.\n"
            "many; file: Events; line: 3; function: Execute\n"
            "end of Parser.Digits as root.Parser.Digits: 2 run, 1 failed\n");
}

TEST_F(Events, UnrunCasesAreTheSelectedOnesAfterTheCaseThatEndedTheRun) {
  // The same name before and after the error: only the later one is unrun.
  Root().AddTest(
      Suite("A", {Case("Same"), Suite("B", {Case("Stop", [](Vorn::TestContext&) { throw 1; })})}));
  // This Same has the same qualified name as the one that passed before the error, so unrun cases
  // can't be found by comparing names with those already run; position in the run decides.
  Root().AddTest(Suite("A", {Case("Same"), Case("Next")}));
  Root().AddTest(Suite("Skipped", {Case("NotSelected")}));
  // The path "a" selects this suite too: it is matched as the start of a name, without regard to
  // case. That makes five selected cases, of which two run and three stay unrun.
  Root().AddTest(Suite("AB", {Case("AlsoSelected")}));

  Run("a");

  const std::string& trace = recording_.Trace();
  // The line that ends a case begins with "end root.", so the search for "end of " passes over it
  // and finds the line that ends the run.
  const std::string last = trace.substr(trace.rfind("end of "));
  EXPECT_EQ(last,
            "end of a as root.a: 2 run, 1 failed, terminated, unrun root.A.Same (Same), "
            "unrun root.A.Next (Next), unrun root.AB.AlsoSelected (AlsoSelected)\n");
}

// Writes down, at every run's start, the names of the cases it selects, and the cases it starts.
class SelectionListener : public Vorn::TestListener, Vorn::SelectedCaseVisitor {
 public:
  // Writes the selection down in three ways, as a list of names, as a count and through the
  // visitor, so that one expected text shows whether they agree.
  void OnRunStart(const Vorn::RunStart& start) override {
    trace_ += "selects";
    for (const Vorn::CaseName& name : start.SelectedCaseNames()) {
      trace_ += " " + Utf8(name.qualifiedName) + " (" + Utf8(name.name) + ")";
    }
    trace_ += ", " + std::to_string(start.SelectedCount()) + " counted\nvisits";
    // SelectedCaseVisitor is a private base, so this conversion of *this compiles only inside the
    // class.
    start.VisitSelectedCases(*this);
    trace_ += "\n";
  }
  // The visitor is told the length of the case's own name, not the name. For root.A.x.y it is 3,
  // which marks off "x.y"; splitting at the last dot would give "y".
  void Selected(const UTF16String& qualifiedName, std::size_t nameLength) override {
    trace_ += " " + Utf8(qualifiedName) + " (" + std::to_string(nameLength) + ")";
  }
  void OnCaseStart(const Vorn::CaseName& name) override {
    trace_ += "starts " + Utf8(name.qualifiedName) + "\n";
  }
  std::string trace_;
};

TEST_F(Events, SelectedCaseNamesAreTheCasesTheRunStartsInItsOrder) {
  // Names with dots, a name met twice, a suite the path leaves out.
  Root().AddTest(Suite("A", {Case("x.y"), Suite("B", {Case("Same")})}));
  Root().AddTest(Suite("Skipped", {Case("NotSelected")}));
  Root().AddTest(Suite("A", {Case("Same")}));
  SelectionListener selection;
  driver_->AddListener(&selection);

  Run("A");
  // A path that selects nothing still has a run start, with an empty list, a count of 0 and no
  // visits, and no case start follows it.
  Run("Nothing");

  // The listener is local to this test, while the driver lasts until TearDown.
  driver_->RemoveListener(&selection);
  EXPECT_EQ(selection.trace_,
            "selects root.A.x.y (x.y) root.A.B.Same (Same) root.A.Same (Same), 3 counted\n"
            "visits root.A.x.y (3) root.A.B.Same (4) root.A.Same (4)\n"
            "starts root.A.x.y\n"
            "starts root.A.B.Same\n"
            "starts root.A.Same\n"
            "selects, 0 counted\n"
            "visits\n");
}

struct ErrorRow {
  const char* name;
  // Left empty in the first row, which stands for a case without a body: it passes.
  Body body;
  // The end event's line, from the outcome on.
  const char* told;
};

// GoogleTest finds this by its name and prints the row's name in messages; without it, it would
// print the bytes of the struct.
void PrintTo(const ErrorRow& row, std::ostream* os) { *os << row.name; }

// The rows cover the kinds of error an event tells apart: TestError, Exception, standard and
// other. The type is that of the object thrown, not of a base. A foundation exception gives its
// own text as the message; a standard one keeps its text in what but has the message "Unknown
// Error!"; a thrown int or pointer has no what at all.
const ErrorRow kErrorRows[] = {
    {"Passes", Body(), "passed none"},
    {"TestError", [](Vorn::TestContext&) { throw Vorn::TestError(); },
     "error TestError Vorn::TestError what=\"class TestError!\" message=\"class TestError!\""},
    {"FoundationException", [](Vorn::TestContext&) { throw Vorn::Exception("broken"); },
     "error Exception Vorn::Exception what=\"broken\" message=\"broken\""},
    {"DerivedFoundationException", [](Vorn::TestContext&) { throw events_test::DiskGone(); },
     "error Exception events_test::DiskGone what=\"disk gone\" message=\"disk gone\""},
    {"RuntimeError", [](Vorn::TestContext&) { throw std::runtime_error("boom"); },
     "error standard std::runtime_error what=\"boom\" message=\"Unknown Error!\""},
    {"OutOfRange", [](Vorn::TestContext&) { throw std::out_of_range("index 9"); },
     "error standard std::out_of_range what=\"index 9\" message=\"Unknown Error!\""},
    {"DerivedStandardException", [](Vorn::TestContext&) { throw events_test::Overheated(); },
     "error standard events_test::Overheated what=\"too hot\" message=\"Unknown Error!\""},
    {"Integer", [](Vorn::TestContext&) { throw 7; }, "error other int message=\"Unknown Error!\""},
    {"Text", [](Vorn::TestContext&) { throw "plain text"; },
     "error other char const* message=\"Unknown Error!\""},
};

class EventsError : public Events, public ::testing::WithParamInterface<ErrorRow> {};

TEST_P(EventsError, NameWhatTheBodyThrew) {
  // Added straight to the root, so the qualified name is root.Body and the prefix below is the
  // same for each row.
  Root().AddTest(Case("Body", GetParam().body));

  Run("");

  const std::string& trace = recording_.Trace();
  const std::string prefix = "end root.Body (Body in root) ";
  const std::size_t at = trace.find(prefix);
  // Has to stop the test here: adding the prefix's length to npos would wrap round to a small,
  // meaningless position.
  ASSERT_NE(at, std::string::npos) << trace;
  const std::size_t begin = at + prefix.size();
  // Takes the rest of that line without its line break. For the row Passes the line is "end
  // root.Body (Body in root) passed none", which leaves "passed none".
  EXPECT_EQ(trace.substr(begin, trace.find('\n', begin) - begin), GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventsError, ::testing::ValuesIn(kErrorRows),
                         [](const ::testing::TestParamInfo<ErrorRow>& info) {
                           return std::string(info.param.name);
                         });

// Throws only when told of another listener's error; counts every call.
class ThrowsWhenTold : public Vorn::TestListener {
 public:
  void OnRunStart(const Vorn::RunStart&) override { ++calls; }
  void OnCaseStart(const Vorn::CaseName&) override { ++calls; }
  void OnCaseEnd(const Vorn::CaseResult&) override { ++calls; }
  void OnRunEnd(const Vorn::RunSummary&) override { ++calls; }
  void OnListenerError(const Vorn::ListenerError&) override {
    // Counted before the throw, so the call that gets this listener left out is included in the
    // total.
    ++calls;
    throw events_test::Overheated();
  }
  int calls = 0;
};

TEST_F(Events, AThrowingListenerIsLeftOutOfThatRunOnlyAndChangesNoOutput) {
  Root().AddTest(Suite("S", {Case("One", Fails("one")), Case("Two")}));
  // The output with only the recording listener registered is the reference for the runs below
  // that have throwing ones.
  const std::string alone = Run("S");
  recording_.Clear();

  ThrowingListener throwing;
  ThrowsWhenTold told;
  driver_->RemoveListener(&recording_);
  driver_->AddListener(&throwing);
  driver_->AddListener(&recording_);
  driver_->AddListener(&told);

  EXPECT_EQ(Run("S"), alone);
  // The throwing one is left out after its first call; the other one when it throws on being
  // told of that, and the recording one hears of both.
  EXPECT_EQ(throwing.Calls(), 1);
  // One call for the run's start and one for the error. It heard the start first although the
  // throwing listener is registered ahead of it, so an error is passed on only after the others
  // have had the event.
  EXPECT_EQ(told.calls, 2);
  const std::string& trace = recording_.Trace();
  EXPECT_EQ(trace.substr(0, trace.find("start ")),
            "run S as root.S, 2 selected\n"
            "listener error in OnRunStart: std::logic_error \"listener broke\"\n"
            "listener error in OnListenerError: events_test::Overheated \"too hot\"\n");
  // Once the first case has started no more errors may be told, since both throwing listeners are
  // out of the run by then.
  EXPECT_EQ(trace.find("listener error", trace.find("start ")), std::string::npos);
  EXPECT_NE(trace.find("end of S as root.S: 2 run, 1 failed\n"), std::string::npos);

  // The next run calls them again.
  EXPECT_EQ(Run("S"), alone);
  EXPECT_EQ(throwing.Calls(), 2);
  // Two more calls, as in the first run: being left out ends with the run.
  EXPECT_EQ(told.calls, 4);
}

TEST_F(Events, GoOnlyToTheListenersRegisteredWhenTheRunStarts) {
  Root().AddTest(Case("Only"));
  RecordingListener other;
  driver_->AddListener(&other);
  driver_->AddListener(&other);
  // A null listener must be ignored, as must the second removal of recording_ below.
  driver_->AddListener(nullptr);
  driver_->RemoveListener(&recording_);
  driver_->RemoveListener(&recording_);

  Run("");
  tessil::oUTF16StringStream listing;
  // The stream that Run set no longer exists, so the listing needs one of its own.
  driver_->Context().SetTraceOut(listing);
  driver_->List(UTF16String());

  EXPECT_EQ(recording_.Trace(), "");
  // Registered twice, told once; a listing tells nothing.
  EXPECT_EQ(other.Trace(),
            "run  as root., 1 selected\n"
            "start root.Only\n"
            "end root.Only (Only in root) passed none\n"
            "Test: root.Only\n"
            "Elapsed Time: N clock ticks.\n"
            "end of  as root.: 1 run, 0 failed\n");

  // A new driver starts with no listeners.
  Vorn::TestDriver::Terminate();
  // Needed because the old pointer refers to the terminated driver. The new driver's tree is empty
  // as well, so the case is added again.
  driver_ = Vorn::TestDriver::Instance();
  Root().AddTest(Case("Only"));
  other.Clear();
  Run("");
  EXPECT_EQ(other.Trace(), "");
}

// Keeps the wall-clock duration of every case.
class DurationListener : public Vorn::TestListener {
 public:
  // Cases end in the order they run, so index 0 is Sleeps and index 1 is Quick.
  void OnCaseEnd(const Vorn::CaseResult& result) override { durations.push_back(result.duration); }
  std::vector<std::chrono::nanoseconds> durations;
};

// A sleeping thread uses hardly any processor time, so a duration of 30 ms or more can only come
// from a wall clock.
TEST_F(Events, DurationIsTheWallClockTimeOfTheBody) {
  Root().AddTest(Case("Sleeps", [](Vorn::TestContext&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }));
  Root().AddTest(Case("Quick"));
  DurationListener durations;
  driver_->AddListener(&durations);

  Run("");

  ASSERT_EQ(durations.durations.size(), 2u);
  EXPECT_GE(durations.durations[0], std::chrono::milliseconds(30));
  // Compares the two cases instead of setting a fixed limit, which a slow machine could exceed. It
  // would also fail if durations were added up from case to case.
  EXPECT_LT(durations.durations[1], durations.durations[0]);
}

}  // namespace
