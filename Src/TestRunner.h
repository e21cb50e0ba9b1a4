// The visitor behind a run request.
#pragma once

#include <cstdint>
#include <map>

#include <tessil/UTF16String.h>

#include "TestQualifier.h"
#include "Vorn/TestContext.h"

namespace Vorn {

// The lines written about one case, kept compactly: the heading ("Test: " and the qualified name)
// and the elapsed line are formed from the name and the tick count when the text is read; only
// the lines after them are kept as text. Each line ends with a bare newline.
class TestLogText {
 public:
  // Returns the whole text written so far.
  UTF16String str() const;
  // Appends the whole text written so far to out.
  void AppendTo(UTF16String& out) const;

 private:
  friend class TestRunner;
  friend class TestTimer;

  // The qualified name, owned by the runner's map (the key of this record's entry).
  const UTF16String* name_ = nullptr;
  std::uint64_t elapsed_ = 0;
  bool timed_ = false;
  UTF16String lines_;
};

// The log of one case: the lines written about it and the tick reading at the start of its body.
// Its qualified name is the key it is kept under.
struct TestLog {
  TestLogText log;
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

// Orders qualified names by code unit, as the string's own comparison does, comparing four units
// at a time: the names in one run share long prefixes.
struct CodeUnitLess {
  bool operator()(const UTF16String& left, const UTF16String& right) const noexcept;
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
  const std::map<UTF16String, TestLog, CodeUnitLess>& Logs() const { return logs_; }

 private:
  void RunTest(TestCaseBase& testCase, const UTF16String& qualifiedName);
  TestLog& LogFor(const UTF16String& qualifiedName);

  std::map<UTF16String, TestLog, CodeUnitLess> logs_;
  TestContext* context_;
  // Reused for every case, so that the walk allocates only what it keeps.
  UTF16String qualifiedName_;
  UTF16String line_;
};

}  // namespace Vorn
