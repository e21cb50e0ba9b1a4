// Death checks whose child must run one statement among several: the second of a case, one in
// each subcase, one after the subcases, and one in a typed case. Each statement writes its own
// line and the pattern takes that line only, so a child that ran another statement fails.
#include <Vorn/VornUnitTesting.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Die(const char* line, int status) {
  std::fputs(line, stderr);
  std::exit(status);
}

VORN_TEST("Deaths", SecondOfTwo) {
  const int value = 7;
  VORN_CHECK_DEATH(Die("first\n", 3), "^first\n$");
  VORN_CHECK_DEATH(
      {
        std::fprintf(stderr, "second %d\n", value);
        std::exit(4);
      },
      "^second 7\n$");
}

VORN_TEST("Deaths", InSubcases) {
  VORN_SUBCASE("a") { VORN_CHECK_DEATH(Die("a\n", 1), "^a\n$"); }
  VORN_SUBCASE("b") {
    VORN_CHECK_DEATH(Die("b\n", 1), "^b\n$");
    VORN_SUBCASE("c") { VORN_CHECK_DEATH(Die("b/c\n", 1), "^b/c\n$"); }
    VORN_SUBCASE("d") { VORN_EXPECT_DEATH(Die("b/d\n", 1), "^b/d\n$"); }
  }
  VORN_CHECK_DEATH(Die("after\n", 1), "^after\n$");
}

VORN_TEST_TYPES("Deaths", Typed, int, double) {
  VORN_CHECK_DEATH(Die(sizeof(TypeParam) == sizeof(int) ? "int\n" : "double\n", 2),
                   sizeof(TypeParam) == sizeof(int) ? "^int\n$" : "^double\n$");
}

VORN_TEST("Deaths", Crashes) {
  VORN_CHECK_DEATH(
      {
        std::fputs("crash\n", stderr);
        // A volatile write through a volatile pointer: no build type may drop it.
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
      },
      "^crash\n");
}

}  // namespace

// How a Windows child that crashed is told (run on Windows only): by its exception code.
VORN_TEST("CrashTexts", Unmatched) {
  VORN_CHECK_DEATH(
      {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
      },
      "never written");
}
