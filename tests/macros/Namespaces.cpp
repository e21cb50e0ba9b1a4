// Cases written inside namespaces of their own, with a fixture named by its namespace, a case
// named after a function it calls, and paths the compiler cannot read.
//
// The tree it adds, a suite standing where its first case is:
//   Spaces    Fixture, ParseInt, Runtime (FromVariable, AlsoFromVariable), Qualified
//
#include <Vorn/VornUnitTesting.h>

#include <string>

namespace outer {
namespace inner {

struct Counter {
  int count = 0;
};

int ParseInt(const std::string& text) { return std::stoi(text); }

const char* const kPath = "Spaces.Runtime";

VORN_TEST_F(Counter, "Spaces", Fixture) {
  ++count;
  VORN_CHECK_EQ(count, 1);
}

VORN_TEST("Spaces", ParseInt) { VORN_CHECK_EQ(ParseInt("12"), 13); }
VORN_TEST(kPath, FromVariable) { VORN_CHECK_EQ(ParseInt("7"), 7); }

}  // namespace inner
}  // namespace outer

namespace elsewhere {

const std::string kRuntimePath = "Spaces.Runtime";

VORN_TEST_F(outer::inner::Counter, "Spaces", Qualified) { VORN_CHECK_EQ(count, 1); }
VORN_TEST(kRuntimePath.c_str(), AlsoFromVariable) { VORN_CHECK_EQ(outer::inner::ParseInt("8"), 8); }

}  // namespace elsewhere
