// Every authoring feature in one module, each with one failing instance, for the golden output,
// standard error and report of one run.
//
// The tree it adds:
//   Features
//     Exceptions   Throws
//     Skip         Skips, Hidden (disabled)
//     Subcases     Stack
//     Types        Zero<int|std::string>, [typed] Sized<char|short>, Hidden<int> (disabled)
//     Death        Aborts, Lives
//     Notes        Info, ThrowsWith, LongText
//     Twice        Same, Same
#include <Vorn/VornUnitTesting.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

VORN_TEST("Features.Exceptions", Throws) { (void)std::vector<int>().at(2); }

VORN_TEST("Features.Skip", Skips) { VORN_SKIP("needs a network"); }
VORN_DISABLED_TEST("Features.Skip", Hidden) { VORN_CHECK_EQ(1, 2); }

VORN_TEST("Features.Subcases", Stack) {
  std::vector<int> stack;
  VORN_SUBCASE("empty") { VORN_CHECK(stack.empty()); }
  VORN_SUBCASE("push") {
    stack.push_back(1);
    VORN_SUBCASE("then pop") {
      stack.pop_back();
      VORN_CHECK(stack.empty());
    }
    VORN_SUBCASE("then top") { VORN_CHECK_EQ(stack.back(), 2); }
  }
}

VORN_TEST_TYPES("Features.Types", Zero, int, std::string) {
  VORN_CHECK_EQ(sizeof(TypeParam) <= sizeof(long), true);
}

VORN_TEST("Features.Death", Aborts) {
  VORN_CHECK_DEATH(
      {
        std::fputs("fatal: table is full\n", stderr);
        std::abort();
      },
      "table is (full|empty)");
}
VORN_TEST("Features.Death", Lives) { VORN_CHECK_DEATH(std::fputs("fine\n", stderr), "fatal"); }

VORN_TEST("Features.Notes", Info) {
  for (int row = 0; row < 3; ++row) {
    VORN_INFO("row " << row);
    VORN_EXPECT_LT(row, 2);
  }
}
VORN_TEST("Features.Notes", ThrowsWith) {
  VORN_CHECK_THROWS_WITH(throw std::runtime_error("disk full"), "disk empty");
}
VORN_TEST("Features.Notes", LongText) {
  const std::string expected(80, 'a');
  std::string actual = expected;
  actual[60] = 'b';
  VORN_CHECK_EQ(actual, expected);
}

VORN_TEST("Features.Twice", Same) {}
VORN_TEST("Features.Twice", Same) { VORN_CHECK_EQ(2 + 2, 5); }

// Tags and the disabled mark on typed cases; last in the file, which keeps the lines above.
VORN_TEST_TYPES("Features.Types", Sized, (char, short), "[typed]") {
  VORN_CHECK(sizeof(TypeParam) <= 2);
}
VORN_DISABLED_TEST_TYPES("Features.Types", Hidden, (int), "[typed]") { VORN_CHECK_EQ(1, 2); }

}  // namespace
