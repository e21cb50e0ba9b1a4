// Typed cases: one case per type, named by the type as spelled.
//
// The tree it adds:
//   Typed    Zero<int>, Zero<long>, Zero<std::string>, Pairs<std::pair<int, long>>
#include <Vorn/VornUnitTesting.h>

#include <string>
#include <utility>

namespace {

VORN_TEST_TYPES("Typed", Zero, int, long, std::string) {
  const TypeParam value{};
  VORN_CHECK_EQ(value, TypeParam());
  // Fails for the string alone.
  VORN_CHECK_EQ(sizeof(TypeParam) <= sizeof(long), true);
}

VORN_TEST_TYPES("Typed", Pairs, std::pair<int, long>) { VORN_CHECK_EQ(TypeParam().first, 0); }

}  // namespace
