// The visitor behind a run request.
#pragma once

#include <cstdint>
#include <map>

#include <tessil/UTF16Stream.h>
#include <tessil/UTF16String.h>

#include "TestQualifier.h"
#include "Vorn/TestContext.h"

namespace Vorn {

// The log of one case: its qualified name, the lines written about it, and the tick reading at
// the start of its body.
struct TestLog {
  explicit TestLog(const UTF16String& qualifiedName);

  UTF16String name;
  tessil::oUTF16StringStream log;
  std::uint64_t startTicks = 0;
};

// Measures a case's body: starting stores the tick reading in the log; ending, also while an
// exception passes, writes the elapsed line into it. The log is not owned and outlives the timer.
class TestTimer {
 public:
  explicit TestTimer(TestLog& record);
  TestTimer(const TestTimer&) = delete;
  TestTimer& operator=(const TestTimer&) = delete;
  ~TestTimer();

 private:
  TestLog* record_;
};

// Runs every case the context selects: announces it, times its body, classifies what the body
// throws, records the result in the context, prints the case's log, and stops the walk after an
// error. The context is not owned and outlives the runner; the logs live as long as the runner.
class TestRunner : public TestQualifier {
 public:
  explicit TestRunner(TestContext& context);
  ~TestRunner() override;

  bool VisitEnter(TestSuite& suite) override;
  bool Visit(TestCaseBase& testCase) override;
  bool VisitLeave(TestSuite& suite) override;

  // Returns the logs kept so far, by qualified name.
  const std::map<UTF16String, TestLog>& Logs() const { return logs_; }

 private:
  void RunTest(TestCaseBase& testCase);
  TestLog& LogFor(const UTF16String& qualifiedName);

  std::map<UTF16String, TestLog> logs_;
  TestContext* context_;
};

}  // namespace Vorn
