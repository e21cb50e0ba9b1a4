// Running the selected test cases: timing, classification, logs and early stop.
#include "TestRunner.h"

#include <ostream>
#include <tuple>
#include <utility>

#include <VornFoundation/Exception.h>

#include "TickCounter.h"
#include "Vorn/TestFailure.h"

namespace Vorn {
namespace {

void EndLine(tessil::oUTF16StringStream& log) { log.put(log.widen('\n')); }

}  // namespace

TestLog::TestLog(const UTF16String& qualifiedName) : name(qualifiedName) {
  log << u"Test: " << qualifiedName;
  EndLine(log);
}

TestTimer::TestTimer(TestLog& record) : record_(&record) {
  record_->startTicks = TickCounter::Read();
}

TestTimer::~TestTimer() {
  const std::uint64_t elapsed = TickCounter::Read() - record_->startTicks;
  record_->log << u"Elapsed Time: " << elapsed << u" clock ticks.";
  EndLine(record_->log);
}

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
  if (context_->IsSelected(QualifiedName(testCase))) {
    if (context_->Verbose()) {
      context_->TraceOut() << u"Running: " << DisplayPath() << testCase.Name() << std::endl;
    }
    RunTest(testCase);
  }
  return !context_->Terminated();
}

TestLog& TestRunner::LogFor(const UTF16String& qualifiedName) {
  // A stream cannot be copied or reset to empty, so a repeated name gets a new record.
  logs_.erase(qualifiedName);
  return logs_
      .emplace(std::piecewise_construct, std::forward_as_tuple(qualifiedName),
               std::forward_as_tuple(qualifiedName))
      .first->second;
}

void TestRunner::RunTest(TestCaseBase& testCase) {
  const UTF16String qualifiedName = QualifiedName(testCase);
  TestLog& record = LogFor(qualifiedName);
  try {
    TestTimer timer(record);
    testCase.Execute(*context_);
    context_->RecordPass(qualifiedName);
  } catch (const TestFailure& failure) {
    record.log << failure.Message();
    EndLine(record.log);
    context_->RecordFailure(qualifiedName);
  } catch (const TestError&) {
    record.log << TestError::Description();
    EndLine(record.log);
    context_->RecordFailure(qualifiedName);
    context_->SetTerminated();
  } catch (const Exception& exception) {
    record.log << exception.What();
    EndLine(record.log);
    context_->RecordFailure(qualifiedName);
    context_->SetTerminated();
  } catch (...) {
    record.log << u"Unknown Error!";
    EndLine(record.log);
    context_->RecordFailure(qualifiedName);
    context_->SetTerminated();
  }
  if (context_->Verbose()) {
    context_->TraceOut() << record.log.str() << std::endl;
  }
  if (context_->Terminated()) {
    context_->TraceOut() << u"Test sequence terminated!" << std::endl;
  }
}

}  // namespace Vorn
