// Tests of the foundation's Exception type.
#include <VornFoundation/Exception.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Vorn::Exception;

// A derived exception with a description of its own.
class ParseError : public Exception {
 public:
  // The base gets the short text and text_ the full one, so a call that missed the override would
  // show "parse error" without the detail.
  explicit ParseError(std::string detail)
      : Exception("parse error"), text_("parse error: " + std::move(detail)) {}
  // The pointer is good only while this object lives.
  const char* What() const override { return text_.c_str(); }

 private:
  std::string text_;
};

// A derived exception that keeps the base description.
class PlainError : public Exception {
 public:
  PlainError() : Exception("plain error") {}
};

TEST(Exception, WhatReturnsTheDescription) {
  EXPECT_STREQ(Exception("The test suite is not valid.").What(), "The test suite is not valid.");
  EXPECT_STREQ(Exception("").What(), "");
  // A null description is accepted and reads as an empty one.
  EXPECT_STREQ(Exception(nullptr).What(), "");
}

TEST(Exception, WhatIsPolymorphicThroughTheBase) {
  try {
    // Caught by reference below: catching by value would cut the object down to its Exception part
    // and lose the override.
    throw ParseError("line 3");
  } catch (const Exception& caught) {
    EXPECT_STREQ(caught.What(), "parse error: line 3");
  }
  try {
    throw PlainError();
  } catch (const Exception& caught) {
    EXPECT_STREQ(caught.What(), "plain error");
  }
  // Deleting through the base pointer runs ParseError's destructor, and so frees text_, only if
  // the base destructor is virtual.
  const std::unique_ptr<Exception> owned = std::make_unique<ParseError>("deleted through base");
  EXPECT_STREQ(owned->What(), "parse error: deleted through base");
}

TEST(Exception, CopiesKeepTheirOwnDescription) {
  // The temporary string dies at the end of this statement, so Exception must hold its own copy of
  // the text.
  auto original = std::make_unique<Exception>(std::string("copied text").c_str());
  const Exception copy(*original);
  Exception assigned("other");
  assigned = *original;
  original.reset();
  EXPECT_STREQ(copy.What(), "copied text");
  EXPECT_STREQ(assigned.What(), "copied text");
}

}  // namespace
