// Tests of StdConstString: copied texts and adopted ones.
#include <VornFoundation/StdConstString.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using Vorn::StdConstString;

TEST(StdConstString, KeepsItsOwnCopyOfTheText) {
  char source[] = "Parser";
  const StdConstString text(source);
  // "Lexer" and its terminator take 6 of the array's 7 bytes, so the overwrite stays in bounds. A
  // string that still pointed into source would read "Lexer" from here on.
  std::strcpy(source, "Lexer");
  EXPECT_STREQ(text.c_str(), "Parser");
  EXPECT_NE(text.c_str(), source);
}

TEST(StdConstString, CopiesLiveOnAfterTheOriginal) {
  // The temporary std::string is gone after this statement, so later reads hold only if the
  // constructor copied its characters.
  auto original = std::make_unique<StdConstString>(std::string("root.Parser").c_str());
  StdConstString copy(*original);
  StdConstString assigned("");
  assigned = *original;
  EXPECT_NE(copy.c_str(), original->c_str());
  EXPECT_NE(assigned.c_str(), original->c_str());
  // The pointers are compared while the original still lives; destroying it first would leave
  // nothing valid to compare with, and the reads below then depend on the copies' own storage.
  original.reset();
  EXPECT_STREQ(copy.c_str(), "root.Parser");
  EXPECT_STREQ(assigned.c_str(), "root.Parser");
  assigned = assigned;  // NOLINT(clang-diagnostic-self-assign-overloaded): self-assignment is safe
  EXPECT_STREQ(assigned.c_str(), "root.Parser");
}

TEST(StdConstString, TakesNullAsEmpty) {
  const StdConstString copied(nullptr);
  const StdConstString adopted = StdConstString::Adoptor::Adopt(nullptr);
  ASSERT_NE(copied.c_str(), nullptr);
  ASSERT_NE(adopted.c_str(), nullptr);
  EXPECT_STREQ(copied.c_str(), "");
  EXPECT_STREQ(adopted.c_str(), "");
}

TEST(StdConstStringAdoptor, RefersToTheTextWithoutCopying) {
  // Adopted strings keep this very pointer, so the array has to outlive them; static storage
  // ensures that.
  static const char kRoot[] = "root";
  const StdConstString adopted = StdConstString::Adoptor::Adopt(kRoot);
  EXPECT_EQ(adopted.c_str(), kRoot);

  // Copies of an adopted text refer to it as well.
  const StdConstString copy(adopted);
  EXPECT_EQ(copy.c_str(), kRoot);
  StdConstString assigned("owned");
  assigned = adopted;
  EXPECT_EQ(assigned.c_str(), kRoot);

  // An adopted string that is assigned a copied text owns a copy of its own.
  StdConstString reassigned = StdConstString::Adoptor::Adopt(kRoot);
  {
    // The owned string ends with this block, before reassigned is read again, so a shared pointer
    // would dangle there.
    const StdConstString owned(std::string("Parser").c_str());
    reassigned = owned;
    EXPECT_NE(reassigned.c_str(), owned.c_str());
  }
  EXPECT_STREQ(reassigned.c_str(), "Parser");
  EXPECT_STREQ(kRoot, "root");
}

}  // namespace
