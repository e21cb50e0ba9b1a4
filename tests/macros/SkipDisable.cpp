// Skipped and disabled cases.
//
// The tree it adds:
//   Skip        Passes, Skips, FailsThenSkips, Hidden (disabled)
//     Rows      on, off (disabled table)
//   SkipFixture Hidden (disabled)
#include <Vorn/VornUnitTesting.h>

namespace {

VORN_TEST("Skip", Passes) { VORN_CHECK_EQ(1, 1); }

VORN_TEST("Skip", Skips) {
  context.TraceOut() << u"before the skip" << std::endl;
  VORN_SKIP("needs a network, café");
  context.TraceOut() << u"never written" << std::endl;
}

VORN_TEST("Skip", FailsThenSkips) {
  VORN_EXPECT_EQ(2 + 2, 5);
  VORN_SKIP("too late");
}

VORN_DISABLED_TEST("Skip", Hidden) { VORN_CHECK_EQ(1, 2); }

struct Row {
  const char* name;
};
const Row kRows[] = {{"on"}, {"off"}};

VORN_DISABLED_TEST_TABLE("Skip.Rows", kRows, row) { VORN_CHECK(row.name[0] == 'o'); }

struct Empty {};
VORN_DISABLED_TEST_F(Empty, "SkipFixture", Hidden) {}

}  // namespace
