// Cases of one suite tree in two files; this one is linked first, but its name sorts last.
//
// The tree the two files add:
//   Order
//     Early    A1, Z1
//     A2
//     Late     A3, Z2
#include <Vorn/VornUnitTesting.h>

namespace {

VORN_TEST("Order.Early", Z1) {}
VORN_TEST("Order.Late", Z2) {}

}  // namespace
