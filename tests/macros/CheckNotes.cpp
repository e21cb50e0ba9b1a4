// The checks' notes and differences: where two long texts first differ, THROWS_WITH, VORN_INFO.
//
// The tree it adds (in the suites of CheckMessages.cpp):
//   Checks
//     Strings      FirstDifference, FirstDifferenceLines, FirstDifferenceShort
//     Throws       WithOther, WithNothing, WithInt
//     Info         Scoped
//     Passing      Notes
#include <Vorn/VornUnitTesting.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace {

int Lookup(int key) {
  if (key > 3) throw std::out_of_range("no entry " + std::to_string(key));
  return key * 10;
}

VORN_TEST("Checks.Strings", FirstDifference) {
  const std::string expected =
      "The quick brown fox jumps over the lazy dog, then naps in the sun all day long.";
  std::string actual = expected;
  actual[70] = 'D';
  VORN_CHECK_EQ(actual, expected);
}

VORN_TEST("Checks.Strings", FirstDifferenceLines) {
  VORN_CHECK_EQ(std::string_view("header\nvalue = 1\nfooter"), "header\nvalue = 2\nfooter");
}

// Short texts show their values only.
VORN_TEST("Checks.Strings", FirstDifferenceShort) { VORN_CHECK_EQ(std::string("abc"), "abd"); }

VORN_TEST("Checks.Throws", WithOther) { VORN_CHECK_THROWS_WITH(Lookup(5), "no entry 4"); }
VORN_TEST("Checks.Throws", WithNothing) { VORN_CHECK_THROWS_WITH(Lookup(1), "no entry 1"); }
VORN_TEST("Checks.Throws", WithInt) { VORN_CHECK_THROWS_WITH(throw 7, "7"); }

// The notes in scope follow each failure, outermost first; none after their block.
VORN_TEST("Checks.Info", Scoped) {
  const int rows[] = {3, 4, 5};
  for (int i = 0; i < 3; ++i) {
    VORN_INFO("row " << i << " of " << 3);
    VORN_INFO("value " << rows[i]);
    VORN_EXPECT_LT(rows[i], 5);
  }
  VORN_CHECK_EQ(rows[0], 4);
}

VORN_TEST("Checks.Passing", Notes) {
  VORN_INFO("never shown");
  VORN_CHECK_THROWS_WITH(Lookup(4), "no entry 4");
  VORN_CHECK_THROWS_WITH(throw Vorn::Exception("disk full"), "disk full");
  VORN_CHECK_EQ(std::string(100, 'a'), std::string(100, 'a'));
}

}  // namespace
