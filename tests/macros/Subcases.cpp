// Subcases: the body runs once per leaf, each run entering one path of nested subcases.
//
// The tree it adds:
//   Subcases    Nested, Fails, Throws, AfterFailure, OnlyOneFails, Skips, Stops, NeverRun
#include <Vorn/VornUnitTesting.h>

#include <stdexcept>
#include <vector>

namespace {

// Writes each step, so that the output shows which blocks every run entered.
void Step(Vorn::TestContext& context, const char* step) {
  context.TraceOut() << Vorn::UTF8(step) << std::endl;
}

VORN_TEST("Subcases", Nested) {
  std::vector<int> values = {1, 2};
  Step(context, "set-up");
  VORN_SUBCASE("grows") {
    values.push_back(3);
    VORN_SUBCASE("by one") {
      Step(context, "grows/by one");
      VORN_CHECK_EQ(values.size(), 3u);
    }
    VORN_SUBCASE("by two") {
      values.push_back(4);
      Step(context, "grows/by two");
      VORN_CHECK_EQ(values.size(), 4u);
    }
  }
  VORN_SUBCASE("shrinks") {
    values.pop_back();
    Step(context, "shrinks");
    VORN_CHECK_EQ(values.size(), 1u);
  }
  Step(context, "tear-down");
}

// A failed leaf fails the case; the other leaves still run, and the failure names its path.
VORN_TEST("Subcases", Fails) {
  VORN_SUBCASE("first") { VORN_EXPECT_EQ(1, 2); }
  VORN_SUBCASE("second") { VORN_CHECK_EQ(3, 3); }
  VORN_SUBCASE("third") { VORN_CHECK_EQ(5, 6); }
}

// A standard exception in a leaf fails that leaf only.
VORN_TEST("Subcases", Throws) {
  VORN_SUBCASE("at") { (void)std::vector<int>().at(1); }
  VORN_SUBCASE("fine") {}
}

// A failure outside the subcases, after them, ends each run: the subcases still run once each.
VORN_TEST("Subcases", AfterFailure) {
  VORN_SUBCASE("a") { Step(context, "a"); }
  VORN_SUBCASE("b") { Step(context, "b"); }
  VORN_CHECK_EQ(1, 0);
}

// A failed leaf before any run went through the whole body: the body runs once more to find
// the subcases after it, and this run, which finds none, is a leaf named by the case alone.
VORN_TEST("Subcases", OnlyOneFails) {
  VORN_SUBCASE("only") { VORN_CHECK_EQ(1, 2); }
}

// A skipped leaf is skipped; the case passes with the others.
VORN_TEST("Subcases", Skips) {
  VORN_SUBCASE("online") { VORN_SKIP("no network"); }
  VORN_SUBCASE("offline") {}
}

// An exception that stops the run stops it in the leaf where it is thrown.
VORN_TEST("Subcases", Stops) {
  VORN_SUBCASE("fine") {}
  VORN_SUBCASE("throws") { throw 7; }
  VORN_SUBCASE("never") {}
}

VORN_TEST("Subcases", NeverRun) {}

}  // namespace
