// The visitor behind a run request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include <tessil/UTF16String.h>

#include "TestQualifier.h"
#include "Vorn/TestContext.h"

namespace Vorn {

class RunEvents;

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
  friend class RunEvents;
  friend class TestRunner;
  friend class TestTimer;

  // The qualified name, the one of the record this text belongs to.
  const UTF16String* name_ = nullptr;
  std::uint64_t elapsed_ = 0;
  bool timed_ = false;
  UTF16String lines_;
};

// The log of one case: its qualified name, the lines written about it and the tick reading at the
// start of its body.
struct TestLog {
  UTF16String name;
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

// Runs every case the context selects: announces it, times its body, classifies what the body
// throws, records the result in the context, prints the case's log, and stops the walk after an
// error. The context is not owned and outlives the runner; the logs live as long as the runner.
// With events, tells them of every case it runs; they are not owned and outlive the runner.
class TestRunner : public TestQualifier {
 public:
  explicit TestRunner(TestContext& context, RunEvents* events = nullptr);
  ~TestRunner() override;

  bool VisitEnter(TestSuite& suite) override;
  bool Visit(TestCaseBase& testCase) override;
  bool VisitLeave(TestSuite& suite) override;

  // Returns the log kept for the qualified name, or null.
  const TestLog* FindLog(const UTF16String& qualifiedName) const;
  // Returns how many logs are kept: one per qualified name run so far.
  std::size_t LogCount() const { return logs_.size(); }

 private:
  void RunTest(TestCaseBase& testCase, const UTF16String& qualifiedName);
  TestLog& LogFor(const UTF16String& qualifiedName);

  // One slot of the index of logs_ by qualified name: the record's number plus one (0 marks an
  // empty slot) and the name's hash.
  struct Slot {
    std::uint32_t record;
    std::uint32_t hash;
  };
  // Returns the slot that holds qualifiedName, or the empty slot where it would go.
  Slot& SlotFor(const UTF16String& qualifiedName, std::uint32_t hash);
  const Slot* FindSlot(const UTF16String& qualifiedName, std::uint32_t hash) const;
  void GrowIndex();

  // Every record stays where it is until the runner goes: the deque never moves its elements.
  std::deque<TestLog> logs_;
  // Open addressing over a power-of-two table kept at most half full. The records are found by
  // hash, not kept sorted: a run looks up one name per case and never walks them in order.
  std::vector<Slot> index_;
  TestContext* context_;
  RunEvents* events_;
  // Reused for every case, so that the walk allocates only what it keeps.
  UTF16String qualifiedName_;
  UTF16String line_;
};

}  // namespace Vorn
