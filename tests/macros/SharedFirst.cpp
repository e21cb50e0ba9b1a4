// One of two modules with cases under the same top-level suite: the module loaded first wins.
#include <Vorn/VornUnitTesting.h>

namespace {

VORN_TEST("Shared", FromFirst) {}
VORN_TEST("Shared.Deeper", AlsoFromFirst) {}

}  // namespace
