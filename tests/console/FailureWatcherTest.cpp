// Tests of FailureWatcher: the failures and counts it reads from the summaries, flush by flush.
#include "FailureWatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vorn_console::FailureWatcher;

TEST(FailureWatcher, AddsUpTheCountsOfTheSummaryLinesOnly) {
  struct Case {
    const char* name;
    // Each string is handed over in one Watch call, so a row decides where lines are split between
    // flushes or share one.
    std::vector<std::string> flushes;
    bool sawFailures;
    std::uint64_t run;
    std::uint64_t failed;
  };
  // Totals add up over summaries: in the second row 2 + 10 gives 12 run and 1 + 4 gives 5 failed.
  // In the third, "Running: Odd" has no line end, so the count in the next flush continues that
  // line and must not be taken for a summary.
  const Case cases[] = {
      {"a passing summary",
       {"Test Summary:\n", "    3 test(s) were run.\n", "    0 test(s) failed.\n"},
       false,
       3,
       0},
      {"two summaries",
       {"    2 test(s) were run.\n    1 test(s) failed.\n", "    10 test(s) were run.\n",
        "    4 test(s) failed.\n"},
       true,
       12,
       5},
      {"a line begun in an earlier flush",
       {"Running: Odd", "    7 test(s) were run.\n", "x    1 test(s) failed.\n"},
       false,
       0,
       0},
      {"other indents and words",
       {"   5 test(s) were run.\n", "\t1 test(s) failed.\n", "    1 tests failed.\n",
        "    one test(s) failed.\n"},
       false,
       0,
       0},
  };
  for (const Case& c : cases) {
    // A fresh buffer and watcher for each row, since totals would otherwise carry over into the
    // next.
    tessil::console::ConsoleOutputBuffer buffer(-1);
    FailureWatcher watcher(buffer);
    for (const std::string& flush : c.flushes) watcher.Watch(flush.data(), flush.size());
    EXPECT_EQ(watcher.SawFailures(), c.sawFailures) << c.name;
    EXPECT_EQ(watcher.RunTotal(), c.run) << c.name;
    EXPECT_EQ(watcher.FailedTotal(), c.failed) << c.name;
  }
}

TEST(FailureWatcher, ClearForgetsTheFailureButKeepsTheCounts) {
  tessil::console::ConsoleOutputBuffer buffer(-1);
  FailureWatcher watcher(buffer);
  const std::string summary = "    2 test(s) were run.\n    1 test(s) failed.\n";
  watcher.Watch(summary.data(), summary.size());
  // The one failed test just watched would leave the flag set; Clear must drop it while the totals
  // stay at 2 and 1.
  watcher.Clear();
  EXPECT_FALSE(watcher.SawFailures());
  EXPECT_EQ(watcher.RunTotal(), 2u);
  EXPECT_EQ(watcher.FailedTotal(), 1u);
}

}  // namespace
