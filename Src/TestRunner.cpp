// Running the selected test cases: timing, classification, logs and early stop.
#include "TestRunner.h"

#include <exception>
#include <ostream>
#include <string_view>

#include <VornFoundation/Exception.h>

#include "InternalAccess.h"
#include "MacroCase.h"
#include "RunEvents.h"
#include "TestTimer.h"
#include "UTF8Decoding.h"
#include "Vorn/TestFailure.h"

namespace Vorn {
namespace {

using Access = detail::InternalAccess;

constexpr std::u16string_view kRunning = u"Running: ";
constexpr std::u16string_view kUnknownError = u"Unknown Error!";
constexpr std::u16string_view kTerminated = u"Test sequence terminated!";
constexpr std::u16string_view kSkipped = u"Skipped: ";

}  // namespace

TestRunner::TestRunner(TestContext& context, RunEvents* events)
    : context_(&context), events_(events) {}

TestRunner::~TestRunner() = default;

bool TestRunner::VisitEnter(TestSuite& suite) {
  TestQualifier::VisitEnter(suite);
  return !Access::Terminated(*context_);
}

bool TestRunner::VisitLeave(TestSuite& suite) {
  TestQualifier::VisitLeave(suite);
  return !Access::Terminated(*context_);
}

bool TestRunner::Visit(TestCaseBase& testCase) {
  const UTF16String name = testCase.Name();
  FormQualifiedName(name, qualifiedName_);
  if (Access::Takes(*context_, testCase, qualifiedName_)) {
    if (Access::Verbose(*context_)) {
      // The line goes out in one insertion: "Running: ", the display path, the case's name.
      line_.assign(kRunning);
      line_.append(path_, DisplayStart(), UTF16String::npos);
      line_.append(name);
      context_->TraceOut() << line_ << std::endl;
    }
    RunTest(testCase, qualifiedName_);
  }
  return !Access::Terminated(*context_);
}

TestLog& TestRunner::LogFor(const UTF16String& qualifiedName) { return logs_.Fresh(qualifiedName); }

void TestRunner::RunTest(TestCaseBase& testCase, const UTF16String& qualifiedName) {
  TestLog& record = LogFor(qualifiedName);
  TestLogText& log = record.log;
  if (events_ != nullptr) events_->CaseStarts(qualifiedName, path_.size());
  // What the body threw, for the events.
  std::exception_ptr caught;
  try {
    TestTimer timer(record);
    testCase.Execute(*context_);
    Access::RecordPass(*context_, qualifiedName);
  } catch (const detail::CaseSkipped& skipped) {
    // A case that skipped itself is neither passed nor failed; its log says why.
    line_.assign(kSkipped);
    line_.append(detail::UTF8ToUTF16Lenient(skipped.Reason()));
    log.AppendLine(line_);
    Access::RecordSkip(*context_, qualifiedName);
    caught = std::current_exception();
  } catch (const TestFailure& failure) {
    log.AppendLine(failure.Message());
    Access::RecordFailure(*context_, qualifiedName);
    caught = std::current_exception();
  } catch (const TestError&) {
    log.AppendLine(TestError::Description());
    Access::RecordFailure(*context_, qualifiedName);
    Access::SetTerminated(*context_);
    caught = std::current_exception();
  } catch (const Exception& exception) {
    // A null text leaves a stream bad, so that not even the newline reaches the log.
    if (const char* what = exception.What()) log.AppendNarrowLine(what);
    Access::RecordFailure(*context_, qualifiedName);
    Access::SetTerminated(*context_);
    caught = std::current_exception();
  } catch (...) {
    log.AppendLine(kUnknownError);
    Access::RecordFailure(*context_, qualifiedName);
    Access::SetTerminated(*context_);
    caught = std::current_exception();
  }
  if (events_ != nullptr) {
    // The log text is formed once, for the events and for the trace stream.
    line_.clear();
    log.AppendTo(line_);
    events_->CaseEnds(testCase, record, line_, caught);
  } else if (Access::Verbose(*context_)) {
    line_.clear();
    log.AppendTo(line_);
  }
  if (Access::Verbose(*context_)) context_->TraceOut() << line_ << std::endl;
  if (Access::Terminated(*context_)) {
    context_->TraceOut() << kTerminated << std::endl;
  }
}

}  // namespace Vorn
