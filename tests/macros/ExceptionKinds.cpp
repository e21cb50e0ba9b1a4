// What leaves a macro case's body: a standard exception fails the case and the run goes on;
// anything else stops the run.
//
// The tree it adds:
//   Exceptions    OutOfRange, FixtureSetUp, AfterThem, Int, NeverRun
//     Rows        first
#include <Vorn/VornUnitTesting.h>

#include <stdexcept>
#include <vector>

namespace {

VORN_TEST("Exceptions", OutOfRange) {
  const std::vector<int> empty;
  VORN_EXPECT_EQ(empty.size(), 1u);
  VORN_CHECK_EQ(empty.at(3), 0);
}

struct FailingSetUp {
  FailingSetUp() { throw std::runtime_error("no connection"); }
};

VORN_TEST_F(FailingSetUp, "Exceptions", FixtureSetUp) {}

struct Row {
  const char* name;
};
const Row kRows[] = {{"first"}};

VORN_TEST_TABLE("Exceptions.Rows", kRows, row) { throw std::invalid_argument(row.name); }

VORN_TEST("Exceptions", AfterThem) { VORN_CHECK_EQ(1, 1); }

VORN_TEST("Exceptions", Int) { throw 7; }

VORN_TEST("Exceptions", NeverRun) {}

}  // namespace
