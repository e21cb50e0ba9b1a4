// Reading Bazel's test filter, TESTBRIDGE_TEST_ONLY, into the patterns of --filter.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunnerEnvironment.h"

namespace {

TEST(TestBridgeFilterTest, GivesThePatternsAsFilterTakesThem) {
  const struct {
    const char* filter;
    std::vector<std::string> patterns;
  } rows[] = {
      {"", {}},
      {"Ring.Full", {"Ring.Full"}},
      {"Ring.*:Queue.Push", {"Ring.*", "Queue.Push"}},
      {"Ring.*-Ring.Slow", {"Ring.*", "-Ring.Slow"}},
      {"-*Slow*:*Huge*", {"-*Slow*", "-*Huge*"}},
      // Only the first "-" begins the patterns that leave cases out.
      {"A-B-C", {"A", "-B-C"}},
      {"::A:::B:", {"A", "B"}},
      {"A:-", {"A"}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(vorn_console::ParseTestBridgeFilter(row.filter), row.patterns) << row.filter;
  }
}

}  // namespace
