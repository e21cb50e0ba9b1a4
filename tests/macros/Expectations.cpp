// Expectations that let the body go on, and what a later failure or exception does with them.
//
// The tree it adds:
//   Expect    AllRecorded, ThenCheck, ThenPlainCheck, Holding, ThenThrow
#include <Vorn/VornUnitTesting.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

VORN_TEST("Expect", AllRecorded) {
  const std::vector<int> values = {3, 1, 2};
  VORN_EXPECT_EQ(values.size(), 2u);
  VORN_EXPECT(values.front() < values.back());
  VORN_EXPECT_LE(values[1], 2);
  VORN_EXPECT_GT(values[2], values[0]);
  context.TraceOut() << u"the body went on to its end" << std::endl;
}

VORN_TEST("Expect", ThenCheck) {
  VORN_EXPECT_NE(std::string("same"), "same");
  VORN_EXPECT_NEAR(2.0, 2.5, 0.25);
  VORN_CHECK_EQ(1, 2);
  context.TraceOut() << u"not reached" << std::endl;
}

VORN_TEST("Expect", ThenPlainCheck) {
  VORN_EXPECT_THROWS(std::stoi("12"));
  VORN_CHECK(std::stoi("12") == 13);
}

VORN_TEST("Expect", Holding) {
  VORN_EXPECT_EQ(std::stoi("12"), 12);
  VORN_EXPECT_THROWS_AS(std::stoi("x"), std::invalid_argument);
  VORN_EXPECT_NOTHROW(std::stoi("1"));
}

// Not a plain failure: the run stops after it, with the recorded message on the trace stream.
VORN_TEST("Expect", ThenThrow) {
  VORN_EXPECT_EQ(std::string("left"), "right");
  throw std::runtime_error("stopped");
}

}  // namespace
