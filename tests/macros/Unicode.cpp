// Cases on a path that is not ASCII: the suites are named as the UTF-8 path spells them, so that
// the path as typed selects them.
#include <Vorn/VornUnitTesting.h>

VORN_TEST("Über.Straße", Runs) {}

VORN_TEST("Über.Straße", Fails) { VORN_CHECK_EQ(1 + 1, 3); }
