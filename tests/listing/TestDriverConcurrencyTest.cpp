// The driver's creation when many threads ask for it at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <Vorn/TestDriver.h>

#include "InternalAccess.h"
#include "TestRequest.h"

namespace {

using Vorn::TestDriver;

// Twenty rounds drop the driver, hold sixteen threads at a gate and release them into Instance
// together. The threads must come back with one pointer, and the serial must have risen by exactly
// one. Terminate has to come first in a round: with a driver left over, the threads would race
// over a lookup and not over its creation.
TEST(DriverConcurrencyTest, ThreadsStartingTogetherAllGetTheOneDriver) {
  constexpr int kThreads = 16;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    TestDriver::Terminate();
    const std::uint64_t serial = Vorn::CurrentDriverSerial();
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<TestDriver*> drivers(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        ready.fetch_add(1);
        while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
        TestDriver* driver = TestDriver::Instance();
        // Touch the driver, as a request would, to show it was complete when published.
        Vorn::detail::InternalAccess::Terminated(driver->Context());
        // Each thread writes a slot of its own, so the vector needs no lock, and the joins below
        // make the writes visible to the checks.
        drivers[static_cast<std::size_t>(i)] = driver;
      });
    }
    while (ready.load() != kThreads) std::this_thread::yield();
    go.store(true, std::memory_order_release);
    for (std::thread& thread : threads) thread.join();

    ASSERT_NE(drivers[0], nullptr) << "round " << round;
    for (TestDriver* driver : drivers) EXPECT_EQ(driver, drivers[0]) << "round " << round;
    EXPECT_EQ(Vorn::CurrentDriverSerial(), serial + 1) << "round " << round;
    EXPECT_EQ(TestDriver::Instance(), drivers[0]);
  }
  TestDriver::Terminate();
}

}  // namespace
