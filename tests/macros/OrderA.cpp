// Cases of one suite tree in two files; see OrderZ.cpp.
#include <Vorn/VornUnitTesting.h>

namespace {

VORN_TEST("Order.Early", A1) {}
VORN_TEST("Order", A2) {}
VORN_TEST("Order.Late", A3) {}

}  // namespace
