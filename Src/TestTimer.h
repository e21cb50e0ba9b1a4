// The timer of a test case's body.
#pragma once

#include "TestLog.h"
#include "TickCounter.h"

namespace Vorn {

// Measures a case's body: starting stores the tick reading in the log; ending, also while an
// exception passes, records the elapsed ticks in it. The log is not owned and outlives the timer.
class TestTimer {
 public:
  explicit TestTimer(TestLog& record) : record_(&record) {
    record_->startTicks = TickCounter::Read();
  }
  TestTimer(const TestTimer&) = delete;
  TestTimer& operator=(const TestTimer&) = delete;
  ~TestTimer() { record_->log.SetElapsed(TickCounter::Read() - record_->startTicks); }

 private:
  TestLog* record_;
};

}  // namespace Vorn
