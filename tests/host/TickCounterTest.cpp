// Tests of the tick counter that times test bodies.
#include <tessil/TickCounter.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A counter that stands still would time every body as zero ticks.
TEST(TickCounterTest, MovesOnWhileTheProgramRuns) {
  const std::uint64_t first = tessil::system::ReadTickCounter();
  std::uint64_t later = first;
  for (int i = 0; i < 10000000 && later == first; ++i) later = tessil::system::ReadTickCounter();
  EXPECT_NE(later, first);
}

}  // namespace
