// The timer of a test case's body.
#pragma once

#include <tessil/TickCounter.h>

#include "TestLog.h"

namespace Vorn {

// Measures a case's body: starting stores the tick reading in the log; ending, also while an
// exception passes, records the elapsed ticks in it. The log is not owned and outlives the timer.
class TestTimer {
 public:
  explicit TestTimer(TestLog& record) : record_(&record) {
    record_->startTicks = tessil::system::ReadTickCounter();
  }
  TestTimer(const TestTimer&) = delete;
  TestTimer& operator=(const TestTimer&) = delete;
  ~TestTimer() { record_->log.SetElapsed(tessil::system::ReadTickCounter() - record_->startTicks); }

 private:
  TestLog* record_;
};

}  // namespace Vorn
