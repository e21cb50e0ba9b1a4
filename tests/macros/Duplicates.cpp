// Two cases with one qualified name, and a third case beside them.
//
// The tree it adds:
//   Twice    Same, Same, Other
#include <Vorn/VornUnitTesting.h>

namespace {

VORN_TEST("Twice", Same) {}

VORN_TEST("Twice", Same) { VORN_CHECK_EQ(1, 2); }

VORN_TEST("Twice", Other) {}

}  // namespace
