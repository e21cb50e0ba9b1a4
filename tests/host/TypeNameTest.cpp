// Type names in source form, also of the exception being handled.
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include <tessil/TypeName.h>

namespace type_name_test {
// A named namespace gives the type a qualified name that can be spelled out in the expectations.
struct Widget {};
}  // namespace type_name_test

namespace {

TEST(TypeName, IsWrittenAsInSource) {
  EXPECT_EQ(tessil::utility::TypeName(typeid(std::runtime_error)), "std::runtime_error");
  EXPECT_EQ(tessil::utility::TypeName(typeid(type_name_test::Widget)), "type_name_test::Widget");
  EXPECT_EQ(tessil::utility::TypeName(typeid(int)), "int");
}

TEST(TypeName, OfTheHandledExceptionIsItsThrownType) {
  // Outside a handler there is no current exception, and the answer is an empty string.
  EXPECT_EQ(tessil::utility::CurrentExceptionTypeName(), "");
  try {
    throw type_name_test::Widget();
  } catch (...) {
    EXPECT_EQ(tessil::utility::CurrentExceptionTypeName(), "type_name_test::Widget");
  }
  try {
    throw std::out_of_range("x");
  } catch (const std::exception&) {
    // The handler catches by a base class reference, yet the name is that of the object thrown,
    // std::out_of_range, not std::exception.
    EXPECT_EQ(tessil::utility::CurrentExceptionTypeName(), "std::out_of_range");
  }
}

}  // namespace
