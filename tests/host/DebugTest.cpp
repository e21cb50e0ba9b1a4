// Tests of the contract dialog and its hook.
#include <tessil/Debug.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Swaps the contract dialog for a recording function and checks what it is handed, what its answer
// does, and what the default prints instead. A test sets answer, triggers a report with
// BreakAfterContractDialog and then reads report. Both are globals because the hook is a plain
// function pointer that carries no state. The hook itself also outlasts a test, so the fixture
// puts back the default before and after each one.
struct Report {
  std::string condition;
  std::string file;
  long line = 0;
  int calls = 0;
};

Report report;
bool answer = false;

// Copies the texts, so report stays readable after the caller's strings are gone. Neither pointer
// may be null here, since both are assigned to a std::string; the null case is tried with the
// default dialog only.
bool RecordingDialog(const char* condition, const char* file, long line) {
  report.condition = condition;
  report.file = file;
  report.line = line;
  ++report.calls;
  return answer;
}

// Serves only as a second address to compare with; no report is raised while it is set.
bool OtherDialog(const char*, const char*, long) { return true; }

// Every test starts and ends with the default dialog.
class ContractDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    report = Report();
    answer = false;
    tessil::debug::SetContractDialogHook(nullptr);
  }
  void TearDown() override { tessil::debug::SetContractDialogHook(nullptr); }
};

TEST_F(ContractDialog, HookReceivesTheReportAndGivesTheAnswer) {
  EXPECT_EQ(tessil::debug::SetContractDialogHook(&RecordingDialog), nullptr);
  answer = true;
  EXPECT_TRUE(tessil::debug::BreakAfterContractDialog("suite != nullptr", "TestQualifier.cpp", 42));
  EXPECT_EQ(report.condition, "suite != nullptr");
  EXPECT_EQ(report.file, "TestQualifier.cpp");
  EXPECT_EQ(report.line, 42);
  answer = false;
  EXPECT_FALSE(tessil::debug::BreakAfterContractDialog("x", "y.cpp", -1));
  EXPECT_EQ(report.line, -1);
  EXPECT_EQ(report.calls, 2);
}

TEST_F(ContractDialog, SettingAHookReturnsThePreviousOne) {
  EXPECT_EQ(tessil::debug::SetContractDialogHook(&RecordingDialog), nullptr);
  // Each call gives back what the call before it had set, with null standing for the default
  // dialog.
  EXPECT_EQ(tessil::debug::SetContractDialogHook(&OtherDialog), &RecordingDialog);
  EXPECT_EQ(tessil::debug::SetContractDialogHook(nullptr), &OtherDialog);
  EXPECT_EQ(tessil::debug::SetContractDialogHook(nullptr), nullptr);
}

TEST_F(ContractDialog, DefaultDialogReportsOnStandardError) {
  if (tessil::debug::IsDebuggerAttached()) GTEST_SKIP() << "a debugger is attached";
  testing::internal::CaptureStderr();
  const bool first = tessil::debug::BreakAfterContractDialog("suite != nullptr", "Src/A.cpp", 42);
  // Null texts print as empty ones, which leaves two spaces after the colon and nothing before the
  // comma in the expected output.
  const bool second = tessil::debug::BreakAfterContractDialog(nullptr, nullptr, 0);
  const std::string output = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(output,
            "Contract violation: suite != nullptr (Src/A.cpp, line 42)\n"
            "Contract violation:  (, line 0)\n");
}

TEST_F(ContractDialog, RestoringTheDefaultStopsCallingTheHook) {
  if (tessil::debug::IsDebuggerAttached()) GTEST_SKIP() << "a debugger is attached";
  // The hook is set and taken away before any report, so the text must reach standard error and
  // report.calls must stay 0.
  tessil::debug::SetContractDialogHook(&RecordingDialog);
  tessil::debug::SetContractDialogHook(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(tessil::debug::BreakAfterContractDialog("c", "f", 1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Contract violation: c (f, line 1)\n");
  EXPECT_EQ(report.calls, 0);
}

}  // namespace
