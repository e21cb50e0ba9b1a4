// A module with a path the compiler cannot see, holding an empty segment: refused at installation.
#include <Vorn/VornUnitTesting.h>

namespace {

const char* const kPath = "Refused..Path";

VORN_TEST("Accepted", First) {}
VORN_TEST(kPath, Empty) {}

}  // namespace
