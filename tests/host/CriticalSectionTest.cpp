// Tests of CriticalSection and CriticalSectionLock. A lock that is never released shows as a
// test that does not end.
#include <VornFoundation/CriticalSection.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using Vorn::CriticalSection;
using Vorn::CriticalSectionLock;

// Takes the section on another thread and answers once it had it.
bool LockOnAnotherThread(const CriticalSection& section) {
  bool locked = false;
  std::thread other([&] {
    CriticalSectionLock lock(section);
    locked = true;
  });
  other.join();
  return locked;
}

TEST(CriticalSectionLock, ReleasesWhenTheBlockEnds) {
  const CriticalSection section;
  { CriticalSectionLock lock(section); }
  EXPECT_TRUE(LockOnAnotherThread(section));
  { CriticalSectionLock again(section); }
}

TEST(CriticalSectionLock, ReleasesWhenAnExceptionLeavesTheBlock) {
  const CriticalSection section;
  EXPECT_THROW(
      {
        CriticalSectionLock lock(section);
        throw std::runtime_error("leaves the guarded block");
      },
      std::runtime_error);
  EXPECT_TRUE(LockOnAnotherThread(section));
  { CriticalSectionLock again(section); }
}

TEST(CriticalSectionLock, KeepsOtherThreadsOutWhileHeld) {
  const CriticalSection section;
  std::atomic<bool> entered{false};
  std::thread other;
  {
    CriticalSectionLock lock(section);
    other = std::thread([&] {
      CriticalSectionLock inner(section);
      entered = true;
    });
    // Give the other thread every chance to get in wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
  }
  other.join();
  EXPECT_TRUE(entered);
}

}  // namespace
