// Exceptions that fail when asked for their text: the runner, the events, the checks and the
// listeners' guard describe them without throwing, and the run goes on as for any error.
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <Vorn/VornUnitTesting.h>

#include "HostileExceptionModule.h"
#include "Listeners.h"
#include "OutputText.h"

namespace {

using hostile_module::Hostile;
using vorn_test::MaskTicks;
using vorn_test::Utf16;
using vorn_test::Utf8;

// One kind of hostile exception with the texts expected for it. The same row serves the runner's
// log, the recorded events, the message of a check and the report of a listener's error.
struct Row {
  const char* name;  // the suite of the kind in the module
  Hostile hostile;
  const char* kind;    // as RecordingListener writes the error's kind
  const char* type;    // the type the description names
  const char* what;    // the description's text
  // Equal to what for the Vorn::Exception kinds. For the two standard kinds the log says only
  // "Unknown Error!", while the description still reaches the events.
  const char* logged;  // the line the runner adds to the case's log
};

// GoogleTest finds this overload through the argument's type and uses it to show the parameter, so
// a failure names the kind instead of dumping the row's bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    {"ThrowsRuntimeError", Hostile::kWhatThrows, "Exception", "hostile_module::WhatThrows",
     "What() threw std::runtime_error: \"inner\"", "What() threw std::runtime_error: \"inner\""},
    {"ThrowsInt", Hostile::kWhatThrowsInt, "Exception", "hostile_module::WhatThrowsInt",
     "What() threw int", "What() threw int"},
    // The exception thrown by What() is asked for its text once; what that throws is named only.
    {"ThrowsItself", Hostile::kWhatThrowsItself, "Exception", "hostile_module::WhatThrowsItself",
     "What() threw hostile_module::WhatThrowsItself: \"What() threw "
     "hostile_module::WhatThrowsItself\"",
     "What() threw hostile_module::WhatThrowsItself: \"What() threw "
     "hostile_module::WhatThrowsItself\""},
    {"ReturnsNull", Hostile::kWhatNull, "Exception", "hostile_module::WhatNull",
     "What() returned null", "What() returned null"},
    {"ReturnsInvalid", Hostile::kWhatInvalid, "Exception", "hostile_module::WhatInvalid",
     "What() returned invalid UTF-8: \"caf\\xc3(\"",
     "What() returned invalid UTF-8: \"caf\\xc3(\""},
    // A standard exception is logged as any other is; the events carry its description.
    {"StandardReturnsNull", Hostile::kStandardWhatNull, "standard",
     "hostile_module::StandardWhatNull", "what() returned null", "Unknown Error!"},
    {"StandardReturnsInvalid", Hostile::kStandardWhatInvalid, "standard",
     "hostile_module::StandardWhatInvalid", "what() returned invalid UTF-8: \"\\xff\"",
     "Unknown Error!"},
};

// The framework with the module's suite installed and a recording listener registered.
class HostileExceptions : public ::testing::TestWithParam<Row> {
 protected:
  // The order matters. Terminating first drops what an earlier test left, the suite must be
  // registered before the registry installs it, and the recorder is added to the driver that
  // exists after that.
  void SetUp() override {
    Vorn::UnitTesting::Terminate();
    Vorn::TestRegistry::RegisterTest(u"Hostile", &hostile_module::MakeSuite);
    Vorn::TestRegistry::InstallRegisteredTests();
    Vorn::TestDriver::Instance()->AddListener(&recorder_);
  }
  // Runs before the fixture's members are destroyed, so recorder_ is still alive while the
  // framework that was given its address is terminated.
  void TearDown() override { Vorn::UnitTesting::Terminate(); }

  // Runs one request and returns what it wrote. Each call sets a new stream, so the text covers
  // this request alone. The tick counts vary from run to run and are masked as N, which allows the
  // whole output to be compared.
  static std::string Run(const std::string& path) {
    tessil::oUTF16StringStream out;
    Vorn::TestDriver* driver = Vorn::TestDriver::Instance();
    driver->Context().SetTraceOut(out);
    driver->Run(Utf16(path));
    return MaskTicks(Utf8(out.str()));
  }

  vorn_test::RecordingListener recorder_;
};

// Requests the whole suite of one kind. Two cases are selected, but the error in Throws ends the
// run, so the summary counts 1 run and 1 failed, and the trace lists Later as unrun. The output
// and the recorded events are compared as whole texts, so an additional or missing line fails the
// test.
TEST_P(HostileExceptions, AreDescribedAndTheCaseErrsAsAnyOther) {
  const Row& row = GetParam();
  const std::string path = std::string("Hostile.") + row.name;
  // The output underlines its heading with as many dashes as it has characters: "Running tests
  // (Hostile.ThrowsInt):" has 34, so 34 dashes follow.
  const std::string heading = "Running tests (" + path + "):";
  // Expected twice, once in the written output and once in the trace, because the recorder appends
  // the masked log of each case it sees end.
  const std::string log =
      "Test: root." + path + ".Throws\nElapsed Time: N clock ticks.\n" + row.logged + "\n";
  EXPECT_EQ(Run(path), heading + "\n" + std::string(heading.size(), '-') + "\nRunning: " + path +
                           ".Throws\n" + log +
                           "\n"
                           "Test sequence terminated!\n"
                           "\n"
                           "Test Summary:\n"
                           "    1 test(s) were run.\n"
                           "    1 test(s) failed.\n"
                           "    Failed tests:\n"
                           "        root." +
                           path + ".Throws\n");
  EXPECT_EQ(recorder_.Trace(),
            "run " + path + " as root." + path + ", 2 selected\n" + "start root." + path +
                ".Throws\n" + "end root." + path + ".Throws (Throws in root." + path + ") error " +
                row.kind + " " + row.type + " what=\"" + row.what + "\" message=\"" + row.logged +
                "\"\n" + log + "end of " + path + " as root." + path +
                ": 1 run, 1 failed, terminated, unrun root." + path + ".Later (Later)\n");
  // The next request starts from an idle context.
  recorder_.Clear();
  // Only Later is selected and it does not throw, so the log has no error line and the summary has
  // neither the termination notice nor a list of failed tests.
  const std::string later = "Running tests (" + path + ".Later):";
  EXPECT_EQ(Run(path + ".Later"), later + "\n" + std::string(later.size(), '-') +
                                      "\nRunning: " + path + ".Later\nTest: root." + path +
                                      ".Later\nElapsed Time: N clock ticks.\n"
                                      "\n"
                                      "\n"
                                      "Test Summary:\n"
                                      "    1 test(s) were run.\n"
                                      "    0 test(s) failed.\n");
}

// The check must turn the foreign exception into a Vorn::TestFailure whose message describes it.
// If it threw nothing, message would stay empty and the comparison would fail.
TEST_P(HostileExceptions, AreDescribedByTheChecks) {
  const Row& row = GetParam();
  std::string message;
  try {
    // The message quotes this argument as it is written here, so renaming row or changing the
    // expression also changes the text expected below.
    VORN_CHECK_NOTHROW(hostile_module::Throw(row.hostile));
  } catch (const Vorn::TestFailure& failure) {
    message = Utf8(failure.Message());
  }
  // The check shows the description as a string value, so the expected text goes through
  // ValueText() instead of being inserted raw.
  const std::string what = Vorn::ValueText(std::string(row.what));
  // Cuts off the location, which would change with each edit of this file. Without "; file: " in
  // the message, find() gives npos and the whole message is compared.
  EXPECT_EQ(message.substr(0, message.find("; file: ")),
            std::string("hostile_module::Throw(row.hostile) throws nothing (it threw ") + row.type +
                ": " + what + ")");
}

// A listener that throws the hostile exception from OnCaseStart.
class HostileListener : public Vorn::TestListener {
 public:
  explicit HostileListener(Hostile hostile) : hostile_(hostile) {}
  void OnCaseStart(const Vorn::CaseName&) override { hostile_module::Throw(hostile_); }

 private:
  Hostile hostile_;
};

// Runs Later, which throws nothing itself, so the listener is the only source of an exception. Its
// error has to be reported to the recorder and must not count against the case.
TEST_P(HostileExceptions, FromAListenerAreDescribedToTheOthers) {
  const Row& row = GetParam();
  HostileListener hostile(row.hostile);
  Vorn::TestDriver::Instance()->AddListener(&hostile);
  const std::string path = std::string("Hostile.") + row.name + ".Later";
  Run(path);
  // The listener is a local object, while the driver lives on until TearDown(), so it is removed
  // before it goes out of scope.
  Vorn::TestDriver::Instance()->RemoveListener(&hostile);
  const std::string trace = recorder_.Trace();
  // Has the form that RecordingListener::OnListenerError writes. It is searched for within the
  // trace, so its place among the other events is left open.
  const std::string expected =
      std::string("listener error in OnCaseStart: ") + row.type + " \"" + row.what + "\"\n";
  EXPECT_NE(trace.find(expected), std::string::npos) << trace;
  // The newline directly after "0 failed" is part of the check: a terminated run or an unrun case
  // would add text before it.
  EXPECT_NE(trace.find("end of " + path + " as root." + path + ": 1 run, 0 failed\n"),
            std::string::npos)
      << trace;
}

// The row's name becomes part of the test's name, so names must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, HostileExceptions, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
