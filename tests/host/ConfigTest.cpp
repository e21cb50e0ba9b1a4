// Tests of ThrowError and the host's error type.
#include <tessil/Config.h>

#include <gtest/gtest.h>

#include <climits>
#include <exception>
#include <string>

namespace {

using tessil::config::Error;
using tessil::config::ErrorLevel;
using tessil::config::ReplacementValue;

// Calls ThrowError and returns what it raised.
Error Raise(ErrorLevel level, const char* localisation, unsigned long number, long detail,
            bool flag) {
  const ReplacementValue none;
  try {
    tessil::config::ThrowError(level, localisation, number, detail, flag, none, none, none, none);
  } catch (const Error& error) {
    // Returns a copy, because the caught object may be destroyed once the handler is left.
    return error;
  }
  // Reached only if ThrowError came back. ADD_FAILURE records the failure without returning, which
  // a function with a result needs, so a placeholder error follows for the caller.
  ADD_FAILURE() << "ThrowError returned";
  return Error(level, "", "", 0, 0, false);
}

TEST(ThrowError, SplitsTheLocalisationTextAtTheFirstEqualsSign) {
  struct Case {
    const char* localisation;
    const char* key;
    const char* message;
  };
  // Only the first equals sign divides the text: "key=a=b" gives key "key" and message "a=b". A
  // sign at either end leaves that side empty, and a null text counts as an empty one.
  const Case cases[] = {
      {"$$$/Vorn/UnitTesting/Error/InvalidSuite=The test suite is not valid.",
       "$$$/Vorn/UnitTesting/Error/InvalidSuite", "The test suite is not valid."},
      {"key=a=b", "key", "a=b"},
      {"key=", "key", ""},
      {"=message only", "", "message only"},
      // Without a key the whole text is both.
      {"no equals sign", "no equals sign", "no equals sign"},
      {"", "", ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    const Error error = Raise(tessil::config::kErrorLevelError, c.localisation, 0, 0, false);
    // A std::string must not be built from a null pointer, so the null row gets a label of its
    // own.
    const std::string label = c.localisation != nullptr ? c.localisation : "(null)";
    EXPECT_EQ(std::string(error.what()), c.message) << label;
    EXPECT_EQ(error.Message(), c.message) << label;
    EXPECT_EQ(error.Key(), c.key) << label;
  }
}

TEST(ThrowError, KeepsLevelNumbersAndFlagAsPassed) {
  const Error low = Raise(tessil::config::kErrorLevelError, "k=m", 0, 0, true);
  EXPECT_EQ(low.Level(), tessil::config::kErrorLevelError);
  EXPECT_EQ(low.Number(), 0ul);
  EXPECT_EQ(low.Detail(), 0l);
  EXPECT_TRUE(low.Flag());

  // The largest unsigned and the smallest signed value would come back changed if either number
  // were narrowed or passed through the other's type.
  const Error high =
      Raise(tessil::config::kErrorLevelInformation, "k=m", ULONG_MAX, LONG_MIN, false);
  EXPECT_EQ(high.Level(), tessil::config::kErrorLevelInformation);
  EXPECT_EQ(high.Number(), ULONG_MAX);
  EXPECT_EQ(high.Detail(), LONG_MIN);
  EXPECT_FALSE(high.Flag());

  const Error warning = Raise(tessil::config::kErrorLevelWarning, "k=m", 7, -3, true);
  EXPECT_EQ(warning.Level(), tessil::config::kErrorLevelWarning);
  EXPECT_EQ(warning.Number(), 7ul);
  EXPECT_EQ(warning.Detail(), -3l);
}

TEST(ThrowError, RaisesAStandardExceptionWhoseCopiesKeepTheText) {
  const ReplacementValue none;
  try {
    tessil::config::ThrowError(tessil::config::kErrorLevelError, "$$$/Key=Default message.", 1, 2,
                               true, none, none, none, none);
    FAIL() << "ThrowError returned";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Default message.");
    // The handler catches by the standard base type, so this cast shows that the thrown object
    // really is the host's Error and not a plain standard exception.
    const Error* hostError = dynamic_cast<const Error*>(&error);
    ASSERT_NE(hostError, nullptr);
    Error copy = *hostError;
    EXPECT_STREQ(copy.what(), "Default message.");
    EXPECT_EQ(copy.Key(), "$$$/Key");
    // Overwriting the copy must leave the thrown object's text alone, so the two may not share
    // text that assignment changes. The last check reads the original again to prove it.
    copy = Error(tessil::config::kErrorLevelWarning, "other", "Other.", 3, 4, false);
    EXPECT_STREQ(copy.what(), "Other.");
    EXPECT_STREQ(error.what(), "Default message.");
  }
}

TEST(ReplacementValue, IsUnsetByDefault) {
  EXPECT_FALSE(ReplacementValue().IsSet());
  // Setting a text is what makes a value count as set; the default one above stands for no
  // replacement and is what the other tests pass to ThrowError.
  const ReplacementValue value("text");
  EXPECT_TRUE(value.IsSet());
  EXPECT_EQ(value.Text(), "text");
}

}  // namespace
