// Running the selected test cases: timing, classification, logs and early stop.
#include "TestRunner.h"

#include <ostream>
#include <string_view>

#include <VornFoundation/Exception.h>

#include "TestTimer.h"
#include "Vorn/TestFailure.h"

namespace Vorn {
namespace {

constexpr std::u16string_view kRunning = u"Running: ";
constexpr std::u16string_view kUnknownError = u"Unknown Error!";
constexpr std::u16string_view kTerminated = u"Test sequence terminated!";

}  // namespace

TestRunner::TestRunner(TestContext& context) : context_(&context) {}

TestRunner::~TestRunner() = default;

bool TestRunner::VisitEnter(TestSuite& suite) {
  TestQualifier::VisitEnter(suite);
  return !context_->Terminated();
}

bool TestRunner::VisitLeave(TestSuite& suite) {
  TestQualifier::VisitLeave(suite);
  return !context_->Terminated();
}

bool TestRunner::Visit(TestCaseBase& testCase) {
  const UTF16String name = testCase.Name();
  FormQualifiedName(name, qualifiedName_);
  if (context_->Covers(qualifiedName_)) {
    if (context_->Verbose()) {
      // The line goes out in one insertion: "Running: ", the display path, the case's name.
      line_.assign(kRunning);
      line_.append(path_, DisplayStart(), UTF16String::npos);
      line_.append(name);
      context_->TraceOut() << line_ << std::endl;
    }
    RunTest(testCase, qualifiedName_);
  }
  return !context_->Terminated();
}

TestLog& TestRunner::LogFor(const UTF16String& qualifiedName) { return logs_.Fresh(qualifiedName); }

void TestRunner::RunTest(TestCaseBase& testCase, const UTF16String& qualifiedName) {
  TestLog& record = LogFor(qualifiedName);
  TestLogText& log = record.log;
  try {
    TestTimer timer(record);
    testCase.Execute(*context_);
    context_->RecordPass(qualifiedName);
  } catch (const TestFailure& failure) {
    log.AppendLine(failure.Message());
    context_->RecordFailure(qualifiedName);
  } catch (const TestError&) {
    log.AppendLine(TestError::Description());
    context_->RecordFailure(qualifiedName);
    context_->SetTerminated();
  } catch (const Exception& exception) {
    // A null text leaves a stream bad, so that not even the newline reaches the log.
    if (const char* what = exception.What()) log.AppendNarrowLine(what);
    context_->RecordFailure(qualifiedName);
    context_->SetTerminated();
  } catch (...) {
    log.AppendLine(kUnknownError);
    context_->RecordFailure(qualifiedName);
    context_->SetTerminated();
  }
  if (context_->Verbose()) {
    line_.clear();
    log.AppendTo(line_);
    context_->TraceOut() << line_ << std::endl;
  }
  if (context_->Terminated()) {
    context_->TraceOut() << kTerminated << std::endl;
  }
}

}  // namespace Vorn
