// A path literal with an empty segment, which must not compile; PATH is the path spelled.
#include <Vorn/VornUnitTesting.h>

namespace {

VORN_TEST(PATH, Case) {}

}  // namespace
