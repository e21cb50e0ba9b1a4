// The other module under the top-level suite of SharedFirst.cpp, and one of its own.
#include <Vorn/VornUnitTesting.h>

namespace {

VORN_TEST("Shared", FromSecond) {}
VORN_TEST("Second", Alone) {}

}  // namespace
